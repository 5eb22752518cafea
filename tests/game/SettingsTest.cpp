/*
 * Taps the settings panel's social buttons in a real level scene and checks that a button opens
 * its address, adds 100 coins, marks its slot in the save record and raises the thanks pop-up, but
 * pays a single time. The fixture owns a headless engine fed by a scripted player. A tap goes
 * through the input path and then runs frames, so the checks read the state the game has settled
 * into.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The settings panel of a real level scene, tapped where a player taps.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "settings");
    engine.setInputSource(&player);
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    run(1.0f);  // the loading screen lifts
    // Read after the scene has loaded, because the HUD instance comes with the level; tap builds
    // its control paths below this one.
    hudPath = UIManager::instance->object().path();
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  void tap(const std::string& below) {
    // A failed assertion here leaves only this helper; the test body carries on with its own
    // checks.
    ASSERT_TRUE(tapControl(engine, player, hudPath + "/" + below)) << below;
    run(0.4f);
  }
  Valores& record() { return JsonLoad::instance->valores; }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
  std::string hudPath;
};

// Each social button opens its page (a headless run only logs it) and pays its reward once.
TEST_F(SettingsTest, SocialButtonsOpenTheirPagesAndPayOnce) {
  struct Case {
    const char* button;
    const char* address;
    size_t slot;
  };
  const Case cases[] = {
      {"Panels/Settings/Window/Card/Social/FirstNetwork/Button", "https://www.facebook.com/barnslidegame", 0},
      {"Panels/Settings/Window/Card/Social/Instagran/Button", "https://www.instagram.com/barnslidegame", 1},
      {"Panels/Settings/Window/Card/Social/Twitter/Button", "https://twitter.com/barnslidegame", 2},
      {"Panels/Settings/Window/Card/Social/RateUs/Button",
       "https://play.google.com/store/apps/details?id=com.barnslide.game", 3},
  };
  record().actualCoins = 10;
  tap("InGame/TopBar/Settings");
  int32_t expected = 10;
  for (const Case& c : cases) {
    // Hidden before the tap so that the check below proves this button raised it, not the one
    // before.
    UIManager::instance->popUpThanks->setActive(false);
    tap(c.button);
    // The purse goes 10, 110, 210, 310, 410 across the four buttons, and the repeated tap further
    // down must leave it at 410.
    expected += 100;
    EXPECT_TRUE(Log::global().contains(std::string("not opening ") + c.address)) << c.button;
    EXPECT_EQ(record().actualCoins, expected) << c.button;
    EXPECT_TRUE(record().socialMidias[c.slot]) << c.button;
    EXPECT_TRUE(UIManager::instance->popUpThanks->activeSelf()) << c.button;
  }
  UIManager::instance->popUpThanks->setActive(false);
  tap(cases[1].button);
  EXPECT_EQ(record().actualCoins, expected) << "a reward is paid once";
  EXPECT_FALSE(UIManager::instance->popUpThanks->activeSelf());
}

}  // namespace
}  // namespace barn
