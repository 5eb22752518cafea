#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The HUD of the real level scenes, played headless as a player would: taps on what is on
// screen, swipes and keys through the input path.
class HudPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "hudplay");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void load(const std::string& level) {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    run(1.0f);  // the loading screen lifts
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  SceneObject& hud(const std::string& path) {
    SceneObject* found = UIManager::instance->object().find(path);
    if (!found) throw std::runtime_error("the HUD has no " + path);
    return *found;
  }
  Rect onScreen(const std::string& path) {
    UiFrame frame = UiSystem::layout(engine);
    const UiNode* node = frame.find(hud(path));
    return node ? node->placement.screen : Rect{};
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

// The notice of a death in B or C shows for two seconds while the death panel opens under it.
TEST_F(HudPlayTest, DeathNoticeLeavesTheDeathPanelsTitleInSight) {
  load("1B");
  player.keys.push_back("Left");  // the spikes lie right beside the start
  run(1.0f);
  ASSERT_TRUE(GameManager::instance->dead);
  ASSERT_TRUE(hud("Panels/DeathNoticeBC").activeInHierarchy());
  ASSERT_TRUE(hud("Panels/DeathHud").activeInHierarchy());
  const Rect screen{0, 0, static_cast<float>(engine.screen().width),
                    static_cast<float>(engine.screen().height)};
  const Rect title = onScreen("Panels/DeathHud/Card/Ribbon");
  for (const char* part :
       {"Panels/DeathNoticeBC", "Panels/DeathNoticeBC/Title", "Panels/DeathNoticeBC/Body"}) {
    const Rect notice = onScreen(part);
    EXPECT_FALSE(overlap(notice, title)) << part << " covers the death panel's title";
    EXPECT_TRUE(screen.contains({notice.x, notice.y}) &&
                screen.contains({notice.x + notice.width - 1, notice.y + notice.height - 1}))
        << part << " leaves the screen";
  }
  EXPECT_GT(title.width, 0);
}

}  // namespace
}  // namespace barn
