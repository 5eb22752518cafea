#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameSetup.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// Plays the real level scenes headless as a player would: arrow keys along each level's
// shortest solution, then a tap on the win panel's next button.
class LevelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "run");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Steps frames until the animal rests again (or the level ends), at most `limit` seconds.
  void untilAtRest(float limit = 4.0f) {
    for (float t = 0; t < limit; t += 1.0f / 60) {
      engine.frame(1.0f / 60);
      if (moveIsOver(t)) return;
    }
  }
  void tapControlBoundTo(const std::string& binding) {
    for (auto& control : dumpControls(engine)) {
      if (control.value("binding", "") != binding || !control.value("active", false)) continue;
      auto rect = control["rect"];
      Vector2 centre{rect[0].get<float>() + rect[2].get<float>() / 2,
                     rect[1].get<float>() + rect[3].get<float>() / 2};
      player.touches.push_back({TouchPhase::Began, centre});
      player.touches.push_back({TouchPhase::Ended, centre});
      return;
    }
    ADD_FAILURE() << "no active control bound to " << binding;
  }
  void playLevel(const std::string& level) {
    ASSERT_EQ(engine.activeScene().name(), "FasesOficiais - " + level);
    run(1.0f);  // the loading screen lifts
    const std::vector<std::string> solution = levelSolution(level);
    ASSERT_FALSE(solution.empty()) << level;
    for (const std::string& key : solution) {
      player.keys.push_back(key);
      untilAtRest();
    }
    ASSERT_TRUE(GameManager::instance) << level;
    EXPECT_TRUE(GameManager::instance->endGame) << level << ": the goal was not reached";
    EXPECT_FALSE(GameManager::instance->dead) << level;
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

TEST_F(LevelRunTest, FullRunFromOneAToTwoAStoresTheProgress) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  for (const char* level : {"1A", "1B", "1C"}) {
    SCOPED_TRACE(level);
    playLevel(level);
    GameManager& manager = *GameManager::instance;
    EXPECT_GT(manager.allCoinsInLevel, 0);
    EXPECT_LE(manager.actualCoinsInLevel, manager.allCoinsInLevel);
    EXPECT_GE(JsonLoad::instance->valores.actualCoins, manager.actualCoinsInLevel);
    run(2.5f);  // the win panel opens and its tap guard goes
    // The panel's opening rated the level: thirds of the scene's coins.
    int third = manager.allCoinsInLevel / 3;
    int expectedStars = manager.actualCoinsInLevel < third       ? 1
                        : manager.actualCoinsInLevel < 2 * third ? 2
                                                                 : 3;
    EXPECT_EQ(manager.allStarsLevel, expectedStars);
    tapControlBoundTo("GameManager.NextScene");
    run(1.2f);
  }
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 2A");
  std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"actualLevel\": 2"), std::string::npos) << *saved;
  EXPECT_EQ(JsonLoad::instance->valores.actualLevel, 2);
}

TEST_F(LevelRunTest, DeathInSubStageARestartsTheLevelAfterTheDelay) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.0f);
  ASSERT_TRUE(PlayerControl::instance);
  PlayerControl::instance->DeathPlayer(0);
  EXPECT_TRUE(GameManager::instance->dead);
  Scene* before = &engine.activeScene();
  run(1.7f);
  EXPECT_EQ(&engine.activeScene(), before);
  run(0.3f);
  EXPECT_NE(&engine.activeScene(), before);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 1A");
}

// A level whose next scene is missing from the build list (3C, wrongly not marked as the last
// one): its next button refuses with one log line and the win panel stays in view and usable.
TEST_F(LevelRunTest, NextSceneMissingFromTheBuildListLeavesTheWinPanelUsable) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 3C"));
  GameManager::instance->lastLevel = false;
  playLevel("3C");
  run(2.5f);
  UIManager& hud = *UIManager::instance;
  const std::string refusal = "Scene 'FasesOficiais - 4A' cannot be loaded: it is not in the build list";
  for (int tap = 1; tap <= 2; ++tap) {
    SCOPED_TRACE(tap);
    tapControlBoundTo("GameManager.NextScene");
    run(1.2f);
    EXPECT_EQ(Log::global().count(refusal), tap);
    EXPECT_FALSE(hud.goLoadScream->activeInHierarchy()) << "the loading screen covers the level";
    EXPECT_TRUE(hud.winHudArcade->activeInHierarchy());
  }
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 3C");
}

// Level 3C ends the levels there are. Marked as the end of the whole game or not, a win there
// opens the win panel (the final scene is not part of the game yet), and its next control shows
// the matching end pop-up instead of loading a scene; the progress is saved.
class LastLevelRunTest : public LevelRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LastLevelRunTest, WinningTheLastLevelShowsTheWinPanelThenItsEndPopUp) {
  const bool endOfTheGame = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 3C"));
  GameManager::instance->lastLevelGame = endOfTheGame;
  playLevel("3C");
  run(2.5f);
  UIManager& hud = *UIManager::instance;
  ASSERT_TRUE(hud.winHudArcade);
  EXPECT_TRUE(hud.winHudArcade->activeInHierarchy()) << "the win panel did not open";
  EXPECT_EQ(endOfTheGame, Log::global().contains("Scene 'Final Scene' cannot be loaded"));
  tapControlBoundTo("GameManager.NextScene");
  run(1.2f);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 3C");
  SceneObject* shown = (endOfTheGame ? hud.popUpEngGameFinal : hud.popUpEndGame).get();
  SceneObject* hidden = (endOfTheGame ? hud.popUpEndGame : hud.popUpEngGameFinal).get();
  ASSERT_TRUE(shown && hidden);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(Log::global().contains("UimanagerLastFase"));
  EXPECT_EQ(JsonLoad::instance->valores.actualLevel, 4);
}

INSTANTIATE_TEST_SUITE_P(EndMarks, LastLevelRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mark) {
                           return mark.param ? std::string("EndOfTheGame") : std::string("LastLevelForNow");
                         });

}  // namespace
}  // namespace barn
