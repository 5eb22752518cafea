#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Graphic.h"
#include "support/MenuFixture.h"
#include "ui/SceneMenuScenes.h"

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

}  // namespace
}  // namespace barn
