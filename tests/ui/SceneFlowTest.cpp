#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/GameSetup.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/content/AssetStore.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Graphic.h"
#include "support/MenuFixture.h"
#include "ui/SceneMenuScenes.h"
#include "ui/SceneMenuScenesAnim.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The scenes around the levels, played headless as a player meets them: the logo, the menu
// and its play control, the way back to the menu from a level.
using SceneFlowTest = MenuFixture;

TEST_F(SceneFlowTest, TheGameStartsAtTheLogoWhichOpensTheMenuAfterItsTime) {
  const std::string first = engine.sceneSource()->buildList().front();
  EXPECT_EQ(first, "Logo");
  ASSERT_TRUE(engine.loadSceneNow(first));
  run(1.5f);
  EXPECT_EQ(scene(), "Logo") << "the logo shows for its time";
  run(1.0f);
  EXPECT_EQ(scene(), "Menu");
}

// The menu reports the app open as it starts, and the level opened from it does not report it a
// second time.
TEST_F(SceneFlowTest, TheMenuReportsTheAppOpenOnceAsItStarts) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.5f);
  auto appOpens = [&] {
    std::optional<std::string> text = engine.system<Storage>()->readAllText("analytics.jsonl");
    int count = 0;
    for (size_t at = 0; text && (at = text->find("appOpen", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  EXPECT_EQ(appOpens(), 1);
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(0.5f);
  EXPECT_EQ(appOpens(), 1);
}

struct SavedLevelCase {
  int saved;
  int opens;  // 0: the last level the build list holds
};

class MenuPlayTest : public SceneFlowTest, public ::testing::WithParamInterface<SavedLevelCase> {};

// The play control opens sub-stage A of the level reached, behind the loading screen, and the
// menu says which level that is.
TEST_P(MenuPlayTest, PlayOpensTheLevelReached) {
  const SavedLevelCase& c = GetParam();
  saveReachedLevel(c.saved);
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  const int level = c.opens ? c.opens : lastLevelInBuildList();
  const std::string expected = "FasesOficiais - " + std::to_string(level) + "A";
  ASSERT_EQ(SceneMenuScenes::instance->sceneLoad, expected);
  EXPECT_EQ(at("Menu/Card/Level").getComponent<Text>()->text, "Fase " + std::to_string(level));
  EXPECT_TRUE(SceneMenuScenes::instance->soLogo->activeLogo)
      << "the level entered from the menu shows the title";

  tap("Menu/Card/Play");
  run(0.2f);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_TRUE(at("Menu/Loading/Cover").activeInHierarchy()) << "the loading screen covers the menu";
  run(0.6f);
  EXPECT_EQ(scene(), expected);
}

INSTANTIATE_TEST_SUITE_P(SavedLevels, MenuPlayTest,
                         ::testing::Values(SavedLevelCase{0, 1}, SavedLevelCase{1, 1}, SavedLevelCase{2, 2},
                                           SavedLevelCase{3, 3}, SavedLevelCase{-4, 1},
                                           SavedLevelCase{1000, 0}));

struct MenuSettingCase {
  const char* name;
  bool devMode;
  int devLevel;
  int fasesImplement;
  int saved;
  int opens;
};

class MenuSettingTest : public SceneFlowTest, public ::testing::WithParamInterface<MenuSettingCase> {};

TEST_P(MenuSettingTest, PlayOpensALevelThatExists) {
  const MenuSettingCase& c = GetParam();
  saveReachedLevel(c.saved);
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  SceneMenuScenes& menu = *SceneMenuScenes::instance;
  menu.activeDevModeLevels = c.devMode;
  menu.beginLevelDevMod = static_cast<uint8_t>(c.devLevel);
  menu.fasesImplement = c.fasesImplement;
  run(0.2f);
  tap("Menu/Card/Play");
  run(1.0f);
  const int level = c.opens ? c.opens : lastLevelBeforeAGap();
  EXPECT_EQ(scene(), "FasesOficiais - " + std::to_string(level) + "A");
}

INSTANTIATE_TEST_SUITE_P(Configurations, MenuSettingTest,
                         ::testing::Values(MenuSettingCase{"NoLevelsConfigured", false, 1, 0, 3, 1},
                                           MenuSettingCase{"NegativeLevelsConfigured", false, 1, -2, 3, 1},
                                           MenuSettingCase{"ProgressCappedByTheLastLevel", false, 1, 2, 3, 2},
                                           MenuSettingCase{"DeveloperLevelZero", true, 0, 9, 3, 1},
                                           MenuSettingCase{"DeveloperLevel", true, 2, 9, 3, 2},
                                           MenuSettingCase{"DeveloperLevelNotBuilt", true, 250, 9, 1, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct MenuSwitchCase {
  const char* name;
  const char* row;  // the row of the settings card
  const char* on;   // its button shown while the setting is on
  const char* off;
  const char* member;  // the record's member in the save file
};

class MenuSwitchTest : public SceneFlowTest, public ::testing::WithParamInterface<MenuSwitchCase> {};

// The menu's settings switch the record as the level's settings do, save it at once, and the
// level opened next shows the same setting.
TEST_P(MenuSwitchTest, SwitchIsSavedAndTheLevelShowsIt) {
  const MenuSwitchCase& c = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  const std::string card = "Menu/Settings/Window/Card/" + std::string(c.row) + "/";
  EXPECT_FALSE(at("Menu/Settings/Window").activeInHierarchy());
  tap("Menu/SettingsButton");
  run(0.5f);
  ASSERT_TRUE(at("Menu/Settings/Window").activeInHierarchy());
  const bool wasOn = at(card + c.on).activeSelf();
  ASSERT_NE(wasOn, at(card + c.off).activeSelf()) << "one button of the pair shows";
  for (bool expectOn : {!wasOn, wasOn}) {
    tap(card + (expectOn ? c.off : c.on));
    run(0.2f);
    EXPECT_EQ(at(card + c.on).activeSelf(), expectOn);
    EXPECT_EQ(at(card + c.off).activeSelf(), !expectOn);
    std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"" + std::string(c.member) + "\": " + (expectOn ? "true" : "false")),
              std::string::npos)
        << *saved;
  }
  tap(card + (wasOn ? c.on : c.off));  // leave it switched the other way
  run(0.2f);
  tap("Menu/Settings/Window/Card/Close");
  run(0.5f);
  EXPECT_FALSE(at("Menu/Settings/Window").activeInHierarchy());
  tap("Menu/Card/Play");
  run(1.5f);
  ASSERT_EQ(scene(), "FasesOficiais - 1A");
  const std::string hudRow = "Level Managers/HUD/Panels/Settings/Window/Card/" + std::string(c.row) + "/";
  EXPECT_EQ(at(hudRow + c.on).activeSelf(), !wasOn);
  EXPECT_EQ(at(hudRow + c.off).activeSelf(), wasOn);
}

INSTANTIATE_TEST_SUITE_P(BothSwitches, MenuSwitchTest,
                         ::testing::Values(MenuSwitchCase{"Sound", "Sound", "SfxOn", "SfxOff", "sfxActive"},
                                           MenuSwitchCase{"Vibration", "Vibration", "VibrationOn",
                                                          "VibrationOff", "vibrationActive"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A level's end-of-game pop-up leads back to the menu.
class EndPopUpTest : public SceneFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndPopUpTest, EndOfGamePopUpReturnsToTheMenu) {
  const bool finalPopUp = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.0f);
  GameManager& manager = *GameManager::instance;
  manager.lastLevel = true;
  manager.lastLevelGame = finalPopUp;
  manager.NextScene();  // the win panel's next control
  run(0.5f);
  const std::string popUp =
      std::string("Level Managers/HUD/Panels/PopUps/") + (finalPopUp ? "EndGameFinal" : "EndGame");
  ASSERT_TRUE(at(popUp).activeInHierarchy());
  EXPECT_EQ(at(popUp + "/Box/Ok/Label").getComponent<Text>()->text, "Voltar ao menu");
  tap(popUp + "/Box/Ok");
  run(0.2f);
  EXPECT_EQ(scene(), "Menu");
}

INSTANTIATE_TEST_SUITE_P(BothPopUps, EndPopUpTest, ::testing::Bool());

// The level's settings panel has the way back to the menu.
TEST_F(SceneFlowTest, TheLevelsMenuControlOpensTheMenu) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
  run(1.0f);
  tap("Level Managers/HUD/InGame/TopBar/Settings");
  run(0.5f);
  tap("Level Managers/HUD/Panels/Settings/Window/Card/Menu");
  run(0.2f);
  EXPECT_EQ(scene(), "Menu");
}

// A new player reaches the first level from the logo with touches alone; the level opens
// under its title, which gives way to the in-game bar at the first move.
TEST_F(SceneFlowTest, FromTheLogoIntoTheFirstLevelWithTouchesAlone) {
  ASSERT_TRUE(engine.loadSceneNow(engine.sceneSource()->buildList().front()));
  run(2.5f);
  ASSERT_EQ(scene(), "Menu");
  tap("Menu/Card/Play");
  run(1.0f);
  ASSERT_EQ(scene(), "FasesOficiais - 1A");
  SceneObject& title = at("Level Managers/HUD/Title");
  SceneObject& bar = at("Level Managers/HUD/InGame");
  EXPECT_TRUE(title.activeSelf());
  EXPECT_FALSE(bar.activeSelf());
  swipe(kUp);
  EXPECT_TRUE(bar.activeSelf()) << "the bar comes back at the first move";
  run(0.5f);
  EXPECT_FALSE(title.activeSelf()) << "the title has played away";
  EXPECT_FALSE(GameManager::instance->soLogoHoofrun->activeLogo) << "the next level starts with the bar";
}

// Pressing play again while the level loads (or tapping a level behind the loading screen)
// changes nothing: the level asked for first opens.
TEST_F(SceneFlowTest, ASecondPlayWhileTheLevelLoadsIsIgnored) {
  saveReachedLevel(2);
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  SceneMenuScenesAnim& loader = *at("Menu/Loading").getComponent<SceneMenuScenesAnim>();
  loader.ActiveNextScene();
  SceneMenuScenes::instance->sceneLoad = "FasesOficiais - 1A";
  loader.ActiveNextScene();
  run(0.5f);
  EXPECT_EQ(scene(), "FasesOficiais - 2A");
}

// The save file carries the progress across a restart: after winning 1C, a new run's play opens
// level 2.
TEST_F(SceneFlowTest, AfterWinningTheFirstLevelAndARestartPlayOpensTheSecond) {
  {
    Engine firstRun;
    setUpHeadlessGame(firstRun, BARNSLIDE_CONTENT_DIR, "menu", AudioOutput::Silent,
                      [&](GameSetup& setup) { setup.dataDir = dataDir; });
    ASSERT_TRUE(firstRun.loadSceneNow("FasesOficiais - 1C"));
    for (int frame = 0; frame < 60; ++frame) firstRun.frame(1.0f / 60);
    GameManager::instance->WinGame();
    for (int frame = 0; frame < 30; ++frame) firstRun.frame(1.0f / 60);
  }
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  tap("Menu/Card/Play");
  run(1.0f);
  EXPECT_EQ(scene(), "FasesOficiais - 2A");
}

struct ModeCase {
  const char* button;
  const char* opens;
};

class LevelSelectModeTest : public SceneFlowTest, public ::testing::WithParamInterface<ModeCase> {};

// The level select's mode buttons start the story at its intro, or the challenge.
TEST_P(LevelSelectModeTest, ModeButtonOpensItsFirstScene) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  engine.system<Storage>()->setInt("Levels", 4);
  run(0.2f);
  tap("Menu/Card/ChooseLevel");
  run(0.5f);
  tap(std::string("Menu/LevelSelect/Window/Card/Modes/") + GetParam().button);
  run(0.2f);
  EXPECT_EQ(scene(), GetParam().opens);
  EXPECT_EQ(engine.system<Storage>()->getInt("Levels"), 1);
  run(2.0f);
  EXPECT_EQ(scene(), GetParam().opens) << "the scene plays";
}

INSTANTIATE_TEST_SUITE_P(BothModes, LevelSelectModeTest,
                         ::testing::Values(ModeCase{"History", "FaseIntro"},
                                           ModeCase{"Challenge", "FasesAdventure - 1"}));

// The credits offer their skip button, then the end panel, whose return covers the scene and
// opens "MenuLoadScene" 1.5 s later, which leads on to the menu.
TEST_F(SceneFlowTest, TheCreditsReturnThroughMenuLoadSceneToTheMenu) {
  engine.system<Storage>()->setInt("Levels", 9);
  ASSERT_TRUE(engine.loadSceneNow("Final Scene"));
  run(1.0f);
  EXPECT_FALSE(at("Credits/Skip").activeSelf());
  EXPECT_FALSE(at("Credits/Loading").activeSelf()) << "the cover has uncovered the credits";
  run(1.0f);
  ASSERT_TRUE(at("Credits/Skip").activeSelf());
  tap("Credits/Skip");
  run(0.2f);
  ASSERT_TRUE(at("Credits/RestartPanel").activeSelf());
  EXPECT_FALSE(at("Credits/Skip").activeSelf());
  tap("Credits/RestartPanel/Card/Menu");
  run(0.1f);
  tap("Credits/RestartPanel/Card/Menu");  // a second press does not load twice
  EXPECT_EQ(engine.system<Storage>()->getInt("Levels"), 1);
  EXPECT_TRUE(at("Credits/Loading").activeSelf());
  run(1.2f);
  EXPECT_EQ(scene(), "Final Scene");
  run(0.4f);
  EXPECT_EQ(scene(), "MenuLoadScene");
  run(1.2f);
  EXPECT_EQ(scene(), "Menu");
}

}  // namespace
}  // namespace barn
