#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "persistence/TimeTransistorSO.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetStore.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Graphic.h"
#include "support/MenuFixture.h"
#include "ui/ActiveGameObject.h"
#include "ui/DesabledAnimator.h"
#include "ui/TextBordDouble.h"
#include "ui/TimeTransition.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The hooks that animations and controls call, in the real scenes.
class UiHooksTest : public MenuFixture {
 protected:
  TimeTransistorSO& preset(const std::string& name) {
    return engine.system<AssetStore>()->get<TimeTransistorSO>("assets/lighting/" + name + ".json");
  }
  Light& levelLight() { return *at("Level Managers/Directional Light").getComponent<Light>(); }
  DesabledAnimator& hudHooks() {
    return *at("Level Managers/HUD/Panels/Settings").getComponent<DesabledAnimator>();
  }
};

struct LightCase {
  const char* scene;
  const char* preset;
};

class SubStageLightTest : public UiHooksTest, public ::testing::WithParamInterface<LightCase> {};

// Morning in sub-stage A, afternoon in B, night in C.
TEST_P(SubStageLightTest, TheLightFollowsTheSubStage) {
  ASSERT_TRUE(engine.loadSceneNow(std::string("FasesOficiais - ") + GetParam().scene));
  run(0.1f);
  const TimeTransistorSO& expected = preset(GetParam().preset);
  EXPECT_FLOAT_EQ(levelLight().intensity, expected.intecity);
  EXPECT_FLOAT_EQ(levelLight().shadowStrength, expected.strength);
  EXPECT_FLOAT_EQ(levelLight().color.b, expected.color.b);
  const Vector3 angles = at("Level Managers/Directional Light").transform().localEulerAngles();
  EXPECT_NEAR(angles.x, expected.rotation.x, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(SubStages, SubStageLightTest,
                         ::testing::Values(LightCase{"1A", "Morning"}, LightCase{"1B", "Afternoon"},
                                           LightCase{"1C", "Night"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.scene); });

// Outside the three sub-stages the configured preset holds; with none configured the light is
// left as the scene has it.
TEST_F(UiHooksTest, OutsideTheSubStagesTheConfiguredPresetHolds) {
  for (bool configured : {true, false}) {
    SCOPED_TRACE(configured ? "configured" : "none");
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    GameManager::instance->intSubFases = 0;
    TimeTransition& lighting = *at("Level Managers/Directional Light").getComponent<TimeTransition>();
    lighting.myTimeTransistion = configured ? &preset("Night") : nullptr;
    const float sceneIntensity = levelLight().intensity;
    run(0.1f);
    EXPECT_FLOAT_EQ(levelLight().intensity, configured ? preset("Night").intecity : sceneIntensity);
  }
}

struct SkipOfferCase {
  const char* name;
  bool continued;  // the revive flag
  int level;
  bool offered;
};

class SkipOfferTest : public UiHooksTest, public ::testing::WithParamInterface<SkipOfferCase> {};

// After a continue, the death panel offers to skip the level up to level 60, not beyond.
TEST_P(SkipOfferTest, OfferedAfterAContinueUpToLevelSixty) {
  const SkipOfferCase& c = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
  run(0.2f);
  GameManager::instance->soLogoHoofrun->boolNextLevel = c.continued;
  JsonLoad::instance->valores.actualLevel = c.level;
  hudHooks().ActivePopUpNextLevel();
  EXPECT_EQ(UIManager::instance->popUpWatchAdsNextLevel->activeSelf(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(Levels, SkipOfferTest,
                         ::testing::Values(SkipOfferCase{"Sixty", true, 60, true},
                                           SkipOfferCase{"SixtyOne", true, 61, false},
                                           SkipOfferCase{"NoContinue", false, 5, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The win card's clip after the rewarded video counts the coins up; the video and the count-up
// pay the level's coins once between them, however often the hook fires.
TEST_F(UiHooksTest, DoublingPaysOnceWhicheverWayItComes) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(0.2f);
  GameManager& manager = *GameManager::instance;
  JsonLoad::instance->valores.actualCoins = 10;
  manager.allCoinsInLevel = 3;
  manager.actualCoinsInLevel = 3;
  manager.DoubleCoins();  // the video's reward
  SceneObject& card = at("Level Managers/HUD/Panels/WinHud/Card");
  at("Level Managers/HUD/Panels/WinHud").setActive(true);  // the win panel is open
  card.getComponent<Animator>()->play("WinButtonAdsDesabilited");
  run(0.1f);
  EXPECT_EQ(manager.actualCoinsInLevel, 4) << "the clip started the count-up";
  card.getComponent<DesabledAnimator>()->WinIenumAnimTextCoins();
  run(0.5f);
  EXPECT_EQ(JsonLoad::instance->valores.actualCoins, 13);
  EXPECT_EQ(manager.actualCoinsInLevel, 6);
  EXPECT_EQ(UIManager::instance->textTimeAfterWinActualCoins->text, "13");
}

// Pausing and resuming from a panel's clips; the death panel's hooks prepare its buttons and
// start its countdown.
TEST_F(UiHooksTest, PauseResumeAndTheDeathPanelsHooks) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
  run(0.5f);
  DesabledAnimator& hooks = hudHooks();
  hooks.PauseGame();
  EXPECT_TRUE(GameManager::instance->pauseGame);
  hooks.DespauseGame();
  EXPECT_FALSE(GameManager::instance->pauseGame);
  UIManager& hud = *UIManager::instance;
  JsonLoad::instance->valores.actualCoins = 0;  // too few coins to pay for a revive
  hooks.DeathActiveButtons();
  EXPECT_FALSE(hud.btCoinsRevive->interactable);
  hooks.ActiveTime();
  EXPECT_TRUE(hud.activeRessurectionClockTime) << "the countdown runs";
}

// In the menu there is no level manager, HUD or ads component: every hook does nothing.
TEST_F(UiHooksTest, HooksWithoutALevelDoNothing) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  DesabledAnimator& hooks = *at("Menu/Settings").getComponent<DesabledAnimator>();
  hooks.WinIenumAnimTextCoins();
  hooks.DeathActiveButtons();
  hooks.ActiveTime();
  hooks.ActivePopUpNextLevel();
  hooks.PauseGame();
  hooks.DespauseGame();
  hooks.ShopActivePopUp();
  hooks.ButtonAdsAnimActivePlay();
  SceneObject& lamp = engine.activeScene().createObject("Lamp");
  Light& light = lamp.addComponent<Light>();
  light.intensity = 0.3f;
  lamp.addComponent<TimeTransition>();
  run(0.1f);
  EXPECT_FLOAT_EQ(light.intensity, 0.3f) << "no preset, no change";
  EXPECT_EQ(scene(), "Menu");
}

// A label's copies read what it reads; the show and hide hooks each only do their one thing.
TEST_F(UiHooksTest, MirroredLabelsAndShowHideHooks) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.1f);
  Text& leader = *at("Menu/Card/Level").getComponent<Text>();
  Text& copy = *at("Menu/Tagline").getComponent<Text>();
  SceneObject& holder = engine.activeScene().createObject("Hooks");
  TextBordDouble& mirror = holder.addComponent<TextBordDouble>();
  mirror.leaderText = Ref<Text>(&leader);
  mirror.secondLeaderText = Ref<Text>(&copy);
  ActiveGameObject& showHide = holder.addComponent<ActiveGameObject>();
  SceneObject& shown = at("Menu/Settings/Window");
  SceneObject& hidden = at("Menu/Card/ChooseLevel");
  showHide.active = Ref<SceneObject>(&shown);
  showHide.enabled = Ref<SceneObject>(&hidden);
  run(0.1f);
  EXPECT_EQ(copy.text, leader.text);
  showHide.EnabledGO();
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_FALSE(shown.activeSelf()) << "hiding shows nothing";
  showHide.ActiveGO();
  EXPECT_TRUE(shown.activeSelf());
  EXPECT_FALSE(hidden.activeSelf());
}

}  // namespace
}  // namespace barn
