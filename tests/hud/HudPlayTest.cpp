#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "ads/AdBannerStrip.h"
#include "game/GameManager.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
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
 public:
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

  Vector2 centreOf(const std::string& path) {
    Rect r = onScreen(path);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // A finger down at `from`, moved `moves` times by `step`, then lifted, one event a frame.
  void drag(Vector2 from, Vector2 step, int moves) {
    player.touches.push_back({TouchPhase::Began, from});
    for (int i = 1; i <= moves; ++i)
      player.touches.push_back({TouchPhase::Moved, from + step * static_cast<float>(i)});
    player.touches.push_back({TouchPhase::Ended, from + step * static_cast<float>(moves)});
    run(0.1f + static_cast<float>(moves) / 60);
  }
  void tap(const std::string& path) { drag(centreOf(path), {}, 0); }
  void press(const std::string& key, float thenRun = 0.1f) {
    player.keys.push_back(key);
    run(thenRun);
  }
  // Plays the level's shortest solution with the arrow keys, each move until it is over.
  void playSolution(const std::string& level) {
    for (const std::string& key : levelSolution(level)) {
      player.keys.push_back(key);
      for (float t = 0; t < 4; t += 1.0f / 60) {
        engine.frame(1.0f / 60);
        if (moveIsOver(t)) break;
      }
    }
  }
  bool open(const std::string& panel) { return hud("Panels/" + panel + "/Window").activeInHierarchy(); }
  GameManager& manager() { return *GameManager::instance; }
  Vector3 pigAt() { return PlayerControl::instance->transform().position(); }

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

struct PanelCase {
  const char* name;
  const char* opener;  // the bar's button
  const char* close;
};

class PanelPauseTest : public HudPlayTest, public ::testing::WithParamInterface<PanelCase> {};

// Swipes and keys under an open panel reach neither the animal nor the goal; closing the panel
// gives the level back as it was.
TEST_P(PanelPauseTest, AnOpenPanelHoldsTheAnimalAndItsInput) {
  const PanelCase& panel = GetParam();
  load("1A");
  tap(panel.opener);
  ASSERT_TRUE(open(panel.name));
  EXPECT_TRUE(manager().pauseGame);
  const Vector3 start = pigAt();
  // A drag across the panel's middle and one along the shop's scroll bar, then the whole way
  // to the goal by keys.
  drag(centreOf(std::string("Panels/") + panel.name + "/Window/Card"), {30, 0}, 4);
  drag(centreOf("Panels/Shop/Window/Card/Scroll"), {0, 30}, 4);
  drag(centreOf(std::string("Panels/") + panel.name + "/Window/Card"), {0, 4}, 3);
  playSolution("1A");
  run(1.0f);
  EXPECT_LT((pigAt() - start).length(), 1e-3f) << "the animal moved under the panel";
  EXPECT_FALSE(manager().endGame) << "the level was won under the panel";

  tap(panel.close);
  EXPECT_FALSE(open(panel.name));
  EXPECT_FALSE(manager().pauseGame);
  playSolution("1A");
  EXPECT_TRUE(manager().endGame && !manager().dead) << "the level does not play on after the panel closed";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelPauseTest,
    ::testing::Values(PanelCase{"Settings", "InGame/TopBar/Settings", "Panels/Settings/Window/Card/Close"},
                      PanelCase{"Shop", "InGame/TopBar/Shop", "Panels/Shop/Window/Card/Close"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A cutscene (or anything else) may hold the level paused: a panel opened and closed meanwhile
// leaves that pause alone.
TEST_F(HudPlayTest, ClosingAPanelKeepsAPauseItDidNotMake) {
  load("1A");
  manager().PauseGame(true);
  tap("InGame/TopBar/Settings");
  tap("Panels/Settings/Window/Card/Close");
  EXPECT_FALSE(open("Settings"));
  EXPECT_TRUE(manager().pauseGame);
  manager().PauseGame(false);
  tap("InGame/TopBar/Shop");
  EXPECT_TRUE(manager().pauseGame);
  tap("Panels/Shop/Window/Card/Close");
  EXPECT_FALSE(manager().pauseGame);
}

// The level ends while a panel holds it (a push from the alien was under way): closing the
// panel pushes the dead animal nowhere.
TEST_F(HudPlayTest, ClosingAPanelOverAnEndedLevelPushesNothing) {
  load("1A");
  PlayerControl& pig = *PlayerControl::instance;
  pig.VelocityUp();
  tap("InGame/TopBar/Settings");
  ASSERT_TRUE(manager().pauseGame);
  pig.DeathPlayer(0);
  const Vector3 dead = pigAt();
  tap("Panels/Settings/Window/Card/Close");
  run(0.5f);
  EXPECT_LT((pigAt() - dead).length(), 1e-3f) << "the dead animal slid on";
  EXPECT_TRUE(manager().endGame);
}

// A tap on a bar button that drifts a few pixels is a tap, not a swipe.
TEST_F(HudPlayTest, ADriftingTapOnABarButtonSteersNothing) {
  load("1A");
  const Vector3 start = pigAt();
  // Up is the first move of the level's solution, so the animal would go.
  drag(centreOf("InGame/TopBar/Settings"), {0, 3}, 3);
  ASSERT_TRUE(open("Settings"));
  tap("Panels/Settings/Window/Card/Close");
  run(1.0f);
  EXPECT_LT((pigAt() - start).length(), 1e-3f);
  EXPECT_FALSE(PlayerControl::instance->blUp);
}

TEST_F(HudPlayTest, EscapeOpensAndClosesTheSettingsAndClosesTheShop) {
  load("1A");
  press("Escape");
  EXPECT_TRUE(open("Settings"));
  EXPECT_TRUE(manager().pauseGame);
  press("Escape");
  EXPECT_FALSE(open("Settings"));
  EXPECT_FALSE(manager().pauseGame);

  tap("InGame/TopBar/Shop");
  ASSERT_TRUE(open("Shop"));
  press("Escape");
  EXPECT_FALSE(open("Shop"));
  EXPECT_FALSE(open("Settings"));
  EXPECT_FALSE(manager().pauseGame);

  // Over the win panel the settings do not open.
  playSolution("1A");
  ASSERT_TRUE(manager().endGame);
  run(1.0f);
  press("Escape");
  EXPECT_FALSE(open("Settings"));
}

class RestartTest : public HudPlayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestartTest, RestartsTheSubStageAtOnce) {
  const bool byKey = GetParam();
  load("2A");
  const Vector3 start = pigAt();
  player.keys.push_back(levelSolution("2A").front());
  run(0.8f);
  ASSERT_GT((pigAt() - start).length(), 0.5f);
  const Scene* before = &engine.activeScene();
  if (byKey)
    press("R", 0.05f);
  else
    tap("InGame/Restart");
  EXPECT_NE(&engine.activeScene(), before);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 2A");
  EXPECT_LT((pigAt() - start).length(), 1e-3f);
  EXPECT_FALSE(manager().endGame || manager().pauseGame);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrKey, RestartTest, ::testing::Bool(), [](const auto& testInfo) {
  return testInfo.param ? std::string("RKey") : std::string("Button");
});

struct HeldState {
  const char* label;
  void (*enter)(HudPlayTest&);
};

class RestartHeldTest : public HudPlayTest, public ::testing::WithParamInterface<HeldState> {};

// While a panel is open or the level has ended the restart is off: a win or a death goes on
// as it would.
TEST_P(RestartHeldTest, RestartIsOffWhileAPanelIsOpenOrTheLevelHasEnded) {
  load("1A");
  GetParam().enter(*this);
  run(0.1f);
  const auto& restart = *hud("InGame/Restart").getComponent<Button>();
  EXPECT_FALSE(UiSystem::tapReaches(engine, restart));
  const Scene* before = &engine.activeScene();
  press("R");
  drag(centreOf("InGame/Restart"), {}, 0);
  run(0.3f);
  EXPECT_EQ(&engine.activeScene(), before);
}

INSTANTIATE_TEST_SUITE_P(
    States, RestartHeldTest,
    ::testing::Values(HeldState{"SettingsOpen",
                                [](HudPlayTest& fixture) { fixture.tap("InGame/TopBar/Settings"); }},
                      HeldState{"ShopOpen", [](HudPlayTest& fixture) { fixture.tap("InGame/TopBar/Shop"); }},
                      HeldState{"Won", [](HudPlayTest& fixture) { fixture.playSolution("1A"); }},
                      HeldState{"Dead", [](HudPlayTest&) { PlayerControl::instance->DeathPlayer(0); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

struct ScreenCase {
  const char* name;
  Screen screen;
};

class BannerLayoutTest : public HudPlayTest, public ::testing::WithParamInterface<ScreenCase> {};

// With the banner on screen, the bar's controls stay clear of its strip, so the banner's own
// button and the restart button never lie under one another.
TEST_P(BannerLayoutTest, TheBottomControlsStayAboveTheBanner) {
  engine.screen() = GetParam().screen;
  load("1A");
  auto& network = static_cast<SimulatedAdNetwork&>(*engine.system<AdsClient>());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(network.waitUntilIdle(5.0f)) << "the ad network did not answer";
    run(0.1f);
  }
  AdBannerStrip* banner = engine.findComponent<AdBannerStrip>();
  ASSERT_TRUE(banner && banner->goStrip && banner->goStrip->activeInHierarchy()) << "no banner on screen";
  const UiFrame frame = UiSystem::layout(engine);
  const UiNode* strip = frame.find(*banner->goStrip);
  ASSERT_TRUE(strip);
  const Rect stripRect = strip->placement.screen;
  EXPECT_GT(stripRect.height, 0);
  int controls = 0;
  for (const auto& control : dumpControls(engine)) {
    const std::string path = control["path"];
    if (path.find("HUD/InGame/") == std::string::npos || !control.value("active", false)) continue;
    ++controls;
    const auto& r = control["rect"];
    const Rect rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    EXPECT_FALSE(overlap(rect, stripRect)) << path << " lies over the banner";
  }
  EXPECT_GT(controls, 0) << "no bar controls found";
  // The restart button still answers a tap.
  const Vector3 start = pigAt();
  player.keys.push_back("Up");
  run(1.5f);
  ASSERT_GT((pigAt() - start).length(), 0.5f);
  tap("InGame/Restart");
  run(1.5f);
  EXPECT_LT((pigAt() - start).length(), 1e-3f) << "the restart button did not restart the level";
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerLayoutTest,
                         ::testing::Values(ScreenCase{"Reference540x960", {540, 960, 1}},
                                           ScreenCase{"Phone390x844AtTwice", {780, 1688, 2}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace barn
