/*
 * These tests drive the menu's level select headless: a test seeds the saved progress, loads the
 * "Menu" scene, opens the window by tapping and then inspects the buttons, storage or active
 * scene. LevelSelectTest holds the shared steps, and its open must run before the button and
 * manager lookups, which search the loaded scene. LevelUnlockTest repeats one check over a table
 * of save and "Levels" values. Simulated time moves on through run, so loading and animation are
 * checked after set waits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Controls.h"
#include "support/MenuFixture.h"
#include "ui/LevelsManager.h"

namespace barn {
namespace {

// The trailing slash lets a button's name be appended directly; buttonCount strips it to reach the
// parent object.
const std::string kLevels = "Menu/LevelSelect/Window/Card/Levels/";

// The menu's level select, opened and tapped as a player would.
class LevelSelectTest : public MenuFixture {
 protected:
  Storage& storage() { return *engine.system<Storage>(); }
  // Opens the menu with the save record at `reached` and "Levels" at `levelsKey` (0: unset),
  // then the level select.
  void open(int reached, int levelsKey = 0) {
    saveReachedLevel(reached);
    // Save and key are both written before the scene loads, so the menu starts with them in place.
    // As 0 means unset, a case cannot store an explicit zero.
    if (levelsKey != 0) storage().setInt("Levels", levelsKey);
    // A failed ASSERT leaves only open, not the test that called it.
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    run(0.2f);
    tap("Menu/Card/ChooseLevel");
    run(0.5f);
  }
  // The level must lie in 1 to buttonCount(), as the result is dereferenced unchecked.
  Button& levelButton(int level) {
    return *at(kLevels + "Level " + std::to_string(level)).getComponent<Button>();
  }
  int buttonCount() { return static_cast<int>(at(kLevels.substr(0, kLevels.size() - 1)).childCount()); }
  LevelsManager& manager() { return *at("Menu/LevelSelect").getComponent<LevelsManager>(); }
};

TEST_F(LevelSelectTest, ListsEveryLevelOfTheBuild) {
  open(1);
  EXPECT_TRUE(at("Menu/LevelSelect/Window").activeInHierarchy());
  EXPECT_EQ(buttonCount(), lastLevelBeforeAGap());
  for (int level = 1; level <= buttonCount(); ++level)
    EXPECT_TRUE(controlCentre(engine, kLevels + "Level " + std::to_string(level)))
        << "level " << level << " is shown";
}

struct UnlockCase {
  const char* name;
  int reached;
  int levelsKey;  // 0: never written
  int unlocked;   // levels 1 to this are unlocked (-1: every level of the build)
  int passed;     // levels 1 to this show the passed badge (-1: every level of the build)
};

// For example, KeyAheadOfTheSave saves level 1 with the key at 3: levels 1 and 2 can be tapped,
// level 1 has the badge, and level 3 onwards shows the lock.
class LevelUnlockTest : public LevelSelectTest, public ::testing::WithParamInterface<UnlockCase> {};

// Levels above the one reached stay locked; the levels below it show the passed badge. The
// preference key may hold anything: the buttons are only those of the build.
TEST_P(LevelUnlockTest, LockedAboveTheLevelReached) {
  const UnlockCase& c = GetParam();
  open(c.reached, c.levelsKey);
  const int count = buttonCount();
  // Some cases expect level 2 to be unlocked, which a single button could not show.
  ASSERT_GE(count, 2);
  const int unlocked = c.unlocked < 0 ? count : c.unlocked;
  const int passed = c.passed < 0 ? count : c.passed;
  for (int level = 1; level <= count; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string path = kLevels + "Level " + std::to_string(level);
    EXPECT_EQ(levelButton(level).interactable, level <= unlocked);
    EXPECT_EQ(at(path + "/Number").activeSelf(), level <= unlocked);
    EXPECT_EQ(at(path + "/Lock").activeSelf(), level > unlocked);
    EXPECT_EQ(at(path + "/Badge").activeSelf(), level <= passed);
  }
}

INSTANTIATE_TEST_SUITE_P(Progress, LevelUnlockTest,
                         ::testing::Values(UnlockCase{"NewPlayer", 0, 0, 1, 0},
                                           UnlockCase{"FirstLevel", 1, 0, 1, 0},
                                           UnlockCase{"SecondLevel", 2, 0, 2, 1},
                                           UnlockCase{"KeyAheadOfTheSave", 1, 3, 2, 1},
                                           UnlockCase{"KeyFarBeyondTheBuild", 1, INT_MAX, -1, -1},
                                           UnlockCase{"SaveFarBeyondTheBuild", 1000, 0, -1, -1},
                                           UnlockCase{"NegativeKey", 1, -7, 1, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(LevelSelectTest, AnUnlockedLevelOpensBehindTheLoadingScreen) {
  open(2);
  ASSERT_TRUE(tapControl(engine, player, kLevels + "Level 2"));
  run(0.2f);
  EXPECT_EQ(engine.activeScene().name(), "Menu");
  EXPECT_TRUE(at("Menu/Loading/Cover").activeInHierarchy());
  run(0.6f);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 2A");
}

TEST_F(LevelSelectTest, ALockedLevelStaysShut) {
  open(1);
  ASSERT_TRUE(tapControl(engine, player, kLevels + "Level 2"));
  // Longer than the 0.8 s in which an unlocked level opens, so a late load would be caught.
  run(1.0f);
  EXPECT_EQ(engine.activeScene().name(), "Menu");
  EXPECT_FALSE(at("Menu/Loading/Cover").activeInHierarchy());
}

TEST_F(LevelSelectTest, HighlightStaysInsideTheButtons) {
  // Such a high save unlocks every button, so one that stops being interactable was changed by
  // DisabledButtonAnim.
  open(1000);
  LevelsManager& levels = manager();
  for (int outside : {0, -3, buttonCount() + 1, INT_MAX, INT_MIN}) levels.DisabledButtonAnim(outside);
  for (int level = 1; level <= buttonCount(); ++level) EXPECT_TRUE(levelButton(level).interactable) << level;

  levels.DisabledButtonAnim(1);
  // The animator needs frames to enter its state; the flag reset below is checked with no run
  // between, so it must happen within the call.
  run(0.1f);
  EXPECT_FALSE(levelButton(1).interactable);
  EXPECT_TRUE(levelButton(1).getComponent<Animator>()->getBool("Aparecendo"));
  EXPECT_EQ(levelButton(1).getComponent<Animator>()->currentState(), "ButtonUpFases");
  levels.DisabledButtonAnim(2);
  EXPECT_FALSE(levelButton(1).getComponent<Animator>()->getBool("Aparecendo"))
      << "a new highlight resets the old";
  EXPECT_FALSE(levelButton(2).interactable) << "the highlighted level is not tapped twice while it loads";

  const int last = buttonCount();
  levels.DisabledButtonAnim(last);
  levels.DisabledButtonAnim(1);
  EXPECT_TRUE(levelButton(last).getComponent<Animator>()->getBool("Aparecendo"))
      << "the reset leaves the last entry alone";
}

TEST_F(LevelSelectTest, TheChallengeCounterStartsAtOne) {
  open(1);
  EXPECT_EQ(storage().getInt("LevelsChallenger"), 1);
}

TEST_F(LevelSelectTest, PlayingAModeResetsBothCounters) {
  open(3);
  // Written after open, so the 1 read at the end comes from LoadSceneGame.
  storage().setInt("LevelsChallenger", 5);
  manager().LoadSceneGame();
  EXPECT_EQ(storage().getInt("Levels"), 1);
  EXPECT_EQ(storage().getInt("LevelsChallenger"), 1);
}

}  // namespace
}  // namespace barn
