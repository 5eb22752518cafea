/*
 * Checks the flow around a level: pausing, winning, dying, paying to continue, doubling coins and
 * moving to another scene. A test loads a scene through the fixture, calls the manager it gets
 * back or queues input, then steps frames and reads the HUD, the record, the save file or the
 * scene name. Several timed changes are bracketed by two runs, one ending before the change and
 * one after it, so altering a delay in the game can break the run lengths here. A manager is
 * replaced when a scene loads, so an old reference then serves just for comparing addresses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Controls.h"
#include "player/PlayerControl.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The real level scenes, loaded headless, driven through the level manager's operations as the
// scenes' buttons, pop-ups and hazards call them.
class LevelFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "flow");
    engine.setInputSource(&keys);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // The reference is good until the next scene load, even a reload of the same level. A failed
  // load is reported with EXPECT because the fatal ASSERT macros need a function that returns
  // void.
  GameManager& load(const std::string& level) {
    EXPECT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    run(1.0f);  // the loading screen lifts
    return *GameManager::instance;
  }
  // Time advances in whole frames of 1/60 s, so one second is about 60 frames and a span between
  // two frames rounds up. Checks on timed changes need a margin of a few frames.
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  std::string scene() { return engine.activeScene().name(); }
  Valores& record() { return JsonLoad::instance->valores; }
  UIManager& hud() { return *UIManager::instance; }
  // Reads the file through the engine's storage, not the record in memory, so it shows what was
  // really written.
  std::optional<std::string> saveFile() {
    return engine.system<Storage>()->readAllText("barnslide-save.json");
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer keys;
};

TEST_F(LevelFlowTest, StartSetsUpTheHudAndTheLevelState) {
  GameManager& manager = load("2B");
  EXPECT_TRUE(manager.myPlayer);
  EXPECT_TRUE(manager.lightInGame);
  EXPECT_EQ(hud().txLevel->text, "Level 2");
  EXPECT_EQ(hud().markToggleAnim->currentState(), "BGToggleSubFasesIdle2");
  EXPECT_EQ(hud().txCoin->text, std::to_string(record().actualCoins));
  // Loading sub-stage B must pick the B price for a revive.
  EXPECT_EQ(manager.valorRevive, manager.valorReviveB);
  ASSERT_TRUE(manager.winGameParticles);
  EXPECT_FALSE(manager.winGameParticles->activeSelf());
  EXPECT_FALSE(manager.dead || manager.endGame || manager.pauseGame);

  manager.WinGame();
  EXPECT_TRUE(manager.winGameParticles->activeSelf());
  EXPECT_EQ(hud().markToggleAnim->currentState(), "BGToggleSubFaseEnd2");
}

// The challenge is no numbered level: its bar names it instead of the level it borrows its
// numbers from.
TEST_F(LevelFlowTest, TheChallengeShowsItsOwnLabel) {
  ASSERT_TRUE(engine.loadSceneNow("FasesAdventure - 1"));
  run(1.0f);
  EXPECT_EQ(hud().txLevel->text, "Desafio 1");
  load("5C");
  EXPECT_EQ(hud().txLevel->text, "Level 5");
}

TEST_F(LevelFlowTest, PausingHoldsTheSlidingAnimalAndResumingPushesItOn) {
  GameManager& manager = load("1A");
  keys.keys.push_back(levelSolution("1A").front());
  // Long enough for the swipe to start the slide, short enough that the animal is still moving
  // when the pause comes.
  run(0.1f);
  PlayerControl& pig = *PlayerControl::instance;
  ASSERT_TRUE(pig.inMove);
  manager.PauseGame(true);
  run(0.05f);
  // The position is taken shortly after the pause, so movement in the first frames of the pause
  // does not count. From here half a second may shift the animal by less than 0.001, while 0.1 s
  // after resuming must shift it by more than 0.05.
  Vector3 held = pig.transform().position();
  run(0.5f);
  EXPECT_LT((pig.transform().position() - held).length(), 1e-3f);
  manager.PauseGame(false);
  run(0.1f);
  EXPECT_GT((pig.transform().position() - held).length(), 0.05f);
}

// The loading screen's animation saves the record before the timed change loads the next scene.
TEST_F(LevelFlowTest, NextSceneSavesThroughTheLoadingScreenBeforeTheChange) {
  GameManager& manager = load("1A");
  // A recognisable amount to look for in the save file and again after the scene change.
  record().actualCoins = 77;
  manager.NextScene();
  EXPECT_TRUE(hud().goLoadScream->activeInHierarchy());
  // The save must be on disk by 0.35 s with 1A still active; by 0.45 s the scene must be 1B.
  run(0.35f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
  std::optional<std::string> saved = saveFile();
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"actualCoins\": 77"), std::string::npos);
  run(0.1f);
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
  EXPECT_EQ(record().actualCoins, 77);
}

TEST_F(LevelFlowTest, CountdownRunningOutRestartsTheLevelAtA) {
  GameManager& manager = load("1C");
  SOLogoHoofrun* progress = manager.soLogoHoofrun;
  ASSERT_TRUE(progress);
  // Puts the level in the state a paid continue leaves behind, which the restart must clear again.
  progress->boolNextLevel = true;
  PlayerControl::instance->DeathPlayer(0);
  EXPECT_TRUE(manager.dead);
  EXPECT_TRUE(hud().uiDeathHud->activeInHierarchy());
  // After a continue the panel first offers to skip the level, holding the countdown; the player
  // declines.
  run(0.6f);
  ASSERT_TRUE(hud().popUpWatchAdsNextLevel->activeSelf());
  hud().popUpWatchAdsNextLevel->setActive(false);
  // The countdown runs from the closing of the offer. One second before it ends 1C is still
  // active; the next run goes one second past the end.
  run(manager.afterDeathChooseTime - 1.0f);
  EXPECT_EQ(scene(), "FasesOficiais - 1C");
  run(2.0f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
  // Read after the manager's scene has gone, so the progress object has to outlive the scene.
  EXPECT_FALSE(progress->boolNextLevel);
}

TEST_F(LevelFlowTest, PayingContinuesInTheSameSubStageAndMarksTheContinue) {
  GameManager& manager = load("1C");
  SOLogoHoofrun* progress = manager.soLogoHoofrun;
  // Three coins above the price, so exactly 3 must remain after paying.
  record().actualCoins = manager.valorRevive + 3;
  PlayerControl::instance->DeathPlayer(0);
  run(1.0f);
  manager.AfterDeathSelectPay();
  EXPECT_EQ(record().actualCoins, 3);
  EXPECT_TRUE(progress->boolNextLevel);
  EXPECT_EQ(progress->lockedLevel, 3);
  run(0.9f);
  EXPECT_EQ(scene(), "FasesOficiais - 1C");
  // The scene name is the same before and after, so a new manager address is what proves the
  // reload.
  EXPECT_NE(GameManager::instance.get(), &manager) << "the sub-stage was loaded again";
}

TEST_F(LevelFlowTest, ReloadingNowIgnoresLaterTimedReloads) {
  GameManager& manager = load("1B");
  manager.DeathPlayerReloadScenenow();
  EXPECT_TRUE(manager.deathReloadSceneClick);
  // If this request were obeyed, the scene would change after 0.1 s. The same manager at 0.3 s
  // shows it was dropped, and the new one at 0.45 s shows the first request still went through.
  manager.ReloadScene(0.1f);
  run(0.3f);
  EXPECT_EQ(GameManager::instance.get(), &manager) << "the timed reload was not ignored";
  run(0.15f);
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
  EXPECT_NE(GameManager::instance.get(), &manager);
}

TEST_F(LevelFlowTest, AnimatedDoublingCountsUpAndPaysTheLevelsCoinsOnce) {
  GameManager& manager = load("1A");
  record().actualCoins = 10;
  // With 1 of 3 coins collected, the call first raises the level's count to 3. The display then
  // climbs through 4 to 6, while the record gains the level's 3 coins a single time: 10 becomes
  // 13, not 16.
  manager.allCoinsInLevel = 3;
  manager.actualCoinsInLevel = 1;
  manager.WinDoubleCoins();
  EXPECT_EQ(manager.actualCoinsInLevel, 3);
  run(0.05f);
  EXPECT_EQ(hud().textTimeAfterWinCoinsInLevel->text, "4");
  EXPECT_EQ(record().actualCoins, 10);
  run(0.2f);
  EXPECT_EQ(manager.actualCoinsInLevel, 6);
  EXPECT_EQ(record().actualCoins, 13);
  EXPECT_EQ(hud().textTimeAfterWinCoinsInLevel->text, "6");
  EXPECT_EQ(hud().textTimeAfterWinActualCoins->text, "13");
}

TEST_F(LevelFlowTest, TypedLevelNameOpensThatLevel) {
  GameManager& manager = load("1A");
  // An empty field and a name with no level must both leave the loading screen down.
  for (const char* typed : {"", "7Z"}) {
    hud().configLevelInputField->text = typed;
    manager.GoSceneConfig();
  }
  EXPECT_FALSE(hud().goLoadScream->activeInHierarchy());
  hud().configLevelInputField->text = "2B";
  manager.GoSceneConfig();
  EXPECT_TRUE(hud().goLoadScream->activeInHierarchy());
  run(0.9f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
  run(0.2f);
  EXPECT_EQ(scene(), "FasesOficiais - 2B");
}

// The settings panel's level field, used as a player would: tap the gear, tap the field, type a
// level number and confirm. A number opens that level's sub-stage A; one with no level says so
// under the field until the field is edited again.
TEST_F(LevelFlowTest, TypedLevelNumberOpensItsSubStageAOrSaysThereIsNone) {
  load("1A");
  ScriptedPlayer& player = keys;
  const std::string panel = hud().object().path();
  ASSERT_TRUE(tapControl(engine, player, panel + "/InGame/TopBar/Settings"));
  run(1.0f);
  const std::string field = panel + "/Panels/Settings/Window/Card/LevelInput";
  Text& message = *hud().txConfigLevelMessage;
  // A failed ASSERT in here leaves just the lambda, and the test goes on. The frames after the tap
  // let the field take focus before the text and Return arrive.
  auto typeAndConfirm = [&](const std::string& text) {
    ASSERT_TRUE(tapControl(engine, player, field));
    run(0.1f);
    player.texts.push_back(text);
    player.keys.push_back("Return");
    run(0.1f);
  };

  typeAndConfirm("99");
  EXPECT_TRUE(message.object().activeInHierarchy());
  EXPECT_EQ(message.text, "Fase 99 não existe");
  EXPECT_EQ(Log::global().count("There is no level '99'"), 1);
  // Longer than the 1.2 s the accepted number gets below, so a wrongly started change would have
  // shown by now.
  run(1.5f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
  EXPECT_FALSE(hud().goLoadScream->activeInHierarchy());

  ASSERT_TRUE(tapControl(engine, player, field));
  run(0.1f);
  player.keys.push_back("Backspace");
  run(0.1f);
  EXPECT_FALSE(message.object().activeInHierarchy()) << "the field was edited";
  // The second Backspace removes the other 9; otherwise the 3 typed next would be added to what is
  // left.
  player.keys.push_back("Backspace");
  run(0.1f);

  player.texts.push_back("3");
  player.keys.push_back("Return");
  run(0.1f);
  EXPECT_FALSE(message.object().activeInHierarchy());
  EXPECT_TRUE(hud().goLoadScream->activeInHierarchy());
  run(1.2f);
  EXPECT_EQ(scene(), "FasesOficiais - 3A");
}

TEST_F(LevelFlowTest, OnlyTypedNumbersOfExistingLevelsOpenALevel) {
  GameManager& manager = load("1A");
  Text& message = *hud().txConfigLevelMessage;
  // Covers a number past the last level, zero, a negative, a number with a letter that is no
  // sub-stage, and a value too large for a 32-bit integer. The message must repeat the text as
  // typed.
  for (const char* refused : {"99", "0", "-2", "1D", "99999999999"}) {
    SCOPED_TRACE(refused);
    hud().configLevelInputField->text = refused;
    manager.GoSceneConfig();
    EXPECT_EQ(message.text, std::string("Fase ") + refused + " não existe");
    // The settings panel is not opened in this test, so the message's own flag is checked, not its
    // visibility in the hierarchy.
    EXPECT_TRUE(message.object().activeSelf());
    EXPECT_FALSE(hud().goLoadScream->activeInHierarchy());
  }
  // A leading zero is accepted: "02" is read as 2 and opens 2A, and the earlier refusal
  // disappears.
  hud().configLevelInputField->text = "02";
  manager.GoSceneConfig();
  EXPECT_FALSE(message.object().activeSelf());
  run(1.1f);
  EXPECT_EQ(scene(), "FasesOficiais - 2A");
}

TEST_F(LevelFlowTest, HardModeRestartsFromTheFirstLevel) {
  GameManager& manager = load("2B");
  SOLogoHoofrun* progress = manager.soLogoHoofrun;
  // Leftover progress, a collected coin and level 3, gives the reset something to clear.
  progress->countCoinslv2[4] = true;
  record().actualLevel = 3;
  manager.ActiveHard(true);
  EXPECT_EQ(record().actualLevel, 1);
  EXPECT_EQ(record().dificuty, 1);
  EXPECT_FALSE(progress->countCoinslv2[4]);
  run(0.7f);
  EXPECT_EQ(scene(), "FasesOficiais - 2B");
  run(0.2f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
  EXPECT_EQ(record().dificuty, 1) << "the loading screen saved the record";
}

}  // namespace
}  // namespace barn
