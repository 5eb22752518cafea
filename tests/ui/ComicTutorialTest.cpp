#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "support/LevelSolutions.h"
#include "support/MenuFixture.h"
#include "ui/FaseChalTutorial.h"
#include "ui/HQAnimFather.h"
#include "ui/TutorialWinGame.h"

namespace barn {
namespace {

// The history mode's intro: the comic over the tutorial level, the swipe tutorial it starts,
// the goal that ends the tutorial; and the title over a level entered from the menu.
class ComicTutorialTest : public MenuFixture {
 protected:
  void openIntro() {
    ASSERT_TRUE(engine.loadSceneNow("FaseIntro"));
    run(0.5f);
  }
  HQAnimFather& comic() { return *HQAnimFather::instance; }
  Animator& panel(int index) {
    return *at("Comic/Panels/Panel " + std::to_string(index + 1)).getComponent<Animator>();
  }
  bool paused() { return GameManager::instance->pauseGame; }
};

// Eight presses of next with no panel events of their own: presses 1 to 7 close panels 0 to 6
// and open panels 1 to 6, the eighth ends the comic; half a second later the comic is gone, the
// tutorial shows and the level plays on.
TEST_F(ComicTutorialTest, EightPressesReadTheSevenPanelsAndEndTheComic) {
  openIntro();
  EXPECT_TRUE(paused()) << "the level waits while the comic is read";
  EXPECT_TRUE(at("Comic/Panels/Panel 1/Card").activeSelf());
  for (int press = 1; press <= 7; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    tap("Comic/Next");
    run(0.4f);
    EXPECT_EQ(panel(press - 1).currentState(), "Final");
    if (press <= 6) {
      EXPECT_EQ(panel(press).currentState(), "Ativado");
      EXPECT_TRUE(at("Comic/Panels/Panel " + std::to_string(press + 1) + "/Card").activeSelf());
    }
    EXPECT_FALSE(at("Comic/Panels/Panel " + std::to_string(press) + "/Card").activeSelf());
    EXPECT_EQ(comic().valorAnim, press);
    EXPECT_TRUE(paused());
  }
  EXPECT_EQ(Log::global().count("PulouAnim"), 7);
  EXPECT_FALSE(at("Tutorial/Hints").activeSelf());
  tap("Comic/Next");
  run(0.3f);
  EXPECT_TRUE(at("Comic/Panels").activeSelf()) << "the comic stays while the loading plays";
  EXPECT_TRUE(paused());
  run(0.4f);
  EXPECT_FALSE(at("Comic/Panels").activeSelf());
  for (const char* button : {"Comic/Next", "Comic/Skip", "Comic/Close"})
    EXPECT_FALSE(at(button).activeSelf()) << button;
  EXPECT_TRUE(at("Tutorial/Hints").activeSelf());
  EXPECT_FALSE(paused());
}

// A skip ends the comic like the last panel, once: a further press while its half second runs
// does nothing, so it cannot resume a level that something else has paused in between.
TEST_F(ComicTutorialTest, TheComicsEndRunsOnce) {
  openIntro();
  tap("Comic/Next");
  run(0.4f);
  tap("Comic/Skip");
  run(0.3f);
  comic().EndAnim();  // the other skip button, pressed while the comic closes
  run(0.3f);
  EXPECT_FALSE(paused());
  EXPECT_TRUE(at("Tutorial/Hints").activeSelf());
  GameManager::instance->PauseGame(true);  // the settings panel, say
  run(0.5f);
  EXPECT_TRUE(paused()) << "a second end resumed the level";
}

// The tutorial's two steps: its first hint goes at the first move off the starting row, the
// whole tutorial at the first sideways move; then the goal shows the chooser, and its play
// button opens the first level.
TEST_F(ComicTutorialTest, TheTutorialsTwoStepsThenTheGoal) {
  openIntro();
  tap("Comic/Skip");
  run(0.8f);
  ASSERT_TRUE(at("Tutorial/Hints").activeSelf());
  Animator& hints = *at("Tutorial/Hints").getComponent<Animator>();
  EXPECT_EQ(hints.currentState(), "First");
  EXPECT_TRUE(at("Tutorial/Hints/First").activeSelf());
  swipe(kUp);
  EXPECT_EQ(hints.currentState(), "TutorialEmpty");
  EXPECT_FALSE(at("Tutorial/Hints/First").activeSelf());
  EXPECT_TRUE(at("Tutorial/Hints").activeSelf());
  swipe(kLeft);
  EXPECT_FALSE(at("Tutorial/Hints").activeSelf()) << "a sideways move ends the tutorial";
  swipe(kUp);
  EXPECT_TRUE(GameManager::instance->endGame) << "the animal reached the goal";
  run(0.7f);
  EXPECT_FALSE(at("Tutorial/Chooser").activeSelf()) << "the chooser waits 50 frames' fixed steps";
  run(0.3f);
  ASSERT_TRUE(at("Tutorial/Chooser").activeSelf());
  tap("Tutorial/Chooser/Card/Play");
  run(0.2f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
}

// The tutorial level is built from a source of its own: the animal starts on its start cell,
// the tutorial's goal stands on its goal cell, and the shortest way there is what the hints
// teach: up, then sideways, then up.
TEST_F(ComicTutorialTest, TheTutorialLevelFollowsItsOwnSource) {
  auto design = shippedLevelDesign("FaseIntro");
  ASSERT_TRUE(design);
  openIntro();
  const Vector3 pig = at("Player").transform().position();
  EXPECT_FLOAT_EQ(pig.x, static_cast<float>(design->start.x));
  EXPECT_FLOAT_EQ(pig.z, static_cast<float>(design->start.y));
  const auto goals = design->cellsOf(levels::Tile::Goal);
  ASSERT_EQ(goals.size(), 1u);
  const Vector3 goal = at("Tutorial Goal").transform().position();
  EXPECT_FLOAT_EQ(goal.x, static_cast<float>(goals[0].x));
  EXPECT_FLOAT_EQ(goal.z, static_cast<float>(goals[0].y));
  EXPECT_EQ(levelSolution("FaseIntro"), (std::vector<std::string>{"Up", "Left", "Up"}));
}

// Only the animal reaches the tutorial's goal, and only once.
TEST_F(ComicTutorialTest, TheGoalAnswersTheAnimalOnlyOnce) {
  openIntro();
  tap("Comic/Skip");
  run(0.8f);
  TutorialWinGame& goal = *at("Tutorial Goal/Finish").getComponent<TutorialWinGame>();
  Collider& wall = *at("World").children().front()->getComponent<Collider>();
  goal.onTriggerEnter(wall);
  run(1.5f);
  EXPECT_FALSE(GameManager::instance->endGame);
  EXPECT_FALSE(at("Tutorial/Chooser").activeSelf());
  Collider& animal = *at("Player").getComponent<Collider>();
  goal.onTriggerEnter(animal);
  run(1.2f);
  ASSERT_TRUE(at("Tutorial/Chooser").activeSelf());
  at("Tutorial/Chooser").setActive(false);
  goal.onTriggerEnter(animal);
  run(0.5f);
  EXPECT_FALSE(at("Tutorial/Chooser").activeSelf()) << "a second entry opened the chooser again";
}

struct TitleCase {
  const char* name;
  bool activeLogo;
  bool levelFind;
  bool titleAtStart;
  bool logoFlagAfter;
};

class TitleTest : public ComicTutorialTest, public ::testing::WithParamInterface<TitleCase> {};

// The title covers the in-game bar of a level entered from the menu until the animal first
// moves; the bar is back after that move, whether the level clears the title flag or not.
TEST_P(TitleTest, TheBarIsBackAfterTheFirstMove) {
  const TitleCase& c = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  GameManager::instance->soLogoHoofrun->activeLogo = c.activeLogo;
  at("Player").getComponent<FaseChalTutorial>()->levelFind = c.levelFind;
  run(1.0f);
  SceneObject& title = at("Level Managers/HUD/Title");
  SceneObject& bar = at("Level Managers/HUD/InGame");
  EXPECT_EQ(title.activeSelf(), c.titleAtStart);
  EXPECT_EQ(bar.activeSelf(), !c.titleAtStart);
  swipe(kUp);
  run(0.5f);
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_FALSE(title.activeSelf());
  EXPECT_EQ(GameManager::instance->soLogoHoofrun->activeLogo, c.logoFlagAfter);
}

INSTANTIATE_TEST_SUITE_P(Flags, TitleTest,
                         ::testing::Values(TitleCase{"FromTheMenu", true, true, true, false},
                                           TitleCase{"FromTheMenuTitleKept", true, false, true, true},
                                           TitleCase{"NotFromTheMenu", false, true, false, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace barn
