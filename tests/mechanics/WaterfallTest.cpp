/*
 * Runs the waterfall, its moving bale and the bale's safe zone in a loaded level, by stepping
 * frames and, where the order of events matters, by calling the trigger handlers directly. A test
 * calls load and begin first, then makeWaterfall, which stores the device in fall for baleX and
 * the assertions to read. Tests that loop over cases load the level anew for each case, so fall is
 * replaced each time. The checks cover where the bale goes while running, paused and after a
 * death, and when the water kills the animal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "mechanics/MecanicWatherFall.h"
#include "mechanics/MecanicWatherFallChild.h"
#include "mechanics/TimeCompeticao.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/LevelRun.h"

namespace barn {
namespace {

// The game's waterfall and bale templates on level 1A, with the end markers A and B added as
// a level adds them (x relative to the waterfall).
class WaterfallTest : public LevelRun {
 protected:
  // The callback adds A, B and the bale in that order, because the device looks for them as
  // children 1, 2 and 3. The offsets are local: with the waterfall at x 4, an endA of -2 puts A at
  // world x 2.
  MecanicWatherFall& makeWaterfall(Vector3 position, float endA, float endB, float baleAt = 0) {
    SceneObject& root = place("templates/devices/Waterfall.json", position, {}, [&](SceneObject& copy) {
      copy.createChild("A").transform().setLocalPosition({endA, 0, 0});
      copy.createChild("B").transform().setLocalPosition({endB, 0, 0});
      SceneObject& bale = instantiate(
          engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/WaterfallBale.json"), &copy);
      bale.transform().setLocalPosition({baleAt, 0, 0});
    });
    fall = root.getComponent<MecanicWatherFall>();
    return *fall;
  }
  // World x, comparable with the waterfall's position plus an end offset. It follows fall and
  // hayPos unchecked, so it needs a waterfall that was made with its bale.
  float baleX() { return fall->hayPos->transform().position().x; }
  // Counts the lines that begin with the parking message; rfind from position 0 can match only at
  // the start of the text.
  int parkingLines() {
    int n = 0;
    for (const LogLine& line : Log::global().lines())
      if (line.text.rfind("ValorA Is: ", 0) == 0) ++n;
    return n;
  }
  BoxCollider& animalBox() { return *animal().getComponent<BoxCollider>(); }
  bool dead() { return GameManager::instance->dead; }

  // Points at a component owned by the scene, so another load calls for a new waterfall before it
  // is used again.
  MecanicWatherFall* fall = nullptr;
};

TEST_F(WaterfallTest, TheBaleStartsAtAAndReversesExactlyAtEachEndWhicheverSideAIs) {
  // Side 1 puts A at x 2 and B at x 6; side -1 swaps them, so the same checks run with the bale
  // setting off in the other direction.
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "A left of B" : "A right of B");
    load();
    begin();
    // The bale is authored at offset 0.7, which is neither end, so finding it near A after one
    // frame shows that its authored place is overridden.
    makeWaterfall({4, 0, 10}, -2 * side, 2 * side, 0.7f);
    const float a = 4 - 2 * side, b = 4 + 2 * side;
    engine.frame(kFrame);
    EXPECT_NEAR(baleX(), a + side * fall->speed * kFrame, 1e-5f) << "put on A, then one step towards B";
    std::vector<float> ends;
    float previous = baleX();
    float heading = side;
    for (int i = 0; i < 600; ++i) {
      engine.frame(kFrame);
      const float now = baleX();
      const float moved = now - previous;
      ASSERT_NE(moved, 0.0f) << "no pause, not even at an end";
      // A change of sign means the bale turned between the last two samples, so the previous
      // sample is the turning point itself.
      if ((moved > 0) != (heading > 0)) {
        ends.push_back(previous);
        heading = -heading;
      }
      previous = now;
    }
    // The first leg runs towards B, so even entries are B and odd ones A. The comparison is exact:
    // a bale that overshot an end, or turned just short of it, would fail.
    ASSERT_GE(ends.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ends[i], i % 2 == 0 ? b : a) << "end " << i;
  }
}

TEST_F(WaterfallTest, AfterADeathTheBaleParksAtTheNearerEndAndThenIsQuiet) {
  struct Case {
    float endA, endB;  // relative to the waterfall at x 4
    float baleAt;      // world x when the animal dies
    float parksAt;
    const char* firstLine;
  };
  // The logged values are the signed distances from A to the bale and from the bale to B, and the
  // smaller magnitude wins. With A at 2, B at 6 and the bale at 5 they are 3 and 1, so it parks at
  // 6. With the ends swapped they are -1 and -3, and A at 6 wins. A tie goes to B: from x 4 the
  // bale parks at 6 in one layout and at 2 in the other.
  for (Case c :
       {Case{-2, 2, 5, 6, "ValorA Is: 3& ValorB Is: 1"}, Case{-2, 2, 3, 2, "ValorA Is: 1& ValorB Is: 3"},
        Case{-2, 2, 4, 6, "ValorA Is: 2& ValorB Is: 2"}, Case{2, -2, 5, 6, "ValorA Is: -1& ValorB Is: -3"},
        Case{2, -2, 3, 2, "ValorA Is: -3& ValorB Is: -1"},
        Case{2, -2, 4, 2, "ValorA Is: -2& ValorB Is: -2"}}) {
    SCOPED_TRACE(c.firstLine);
    load();
    begin();
    makeWaterfall({4, 0, 10}, c.endA, c.endB);
    engine.frame(kFrame);
    // Cleared so that the first parking line can only come from the frames after the staged death.
    Log::global().clear();
    Transform& bale = fall->hayPos->transform();
    // Only x is changed; the bale keeps the height and depth that the device gave it.
    bale.setPosition({c.baleAt, bale.position().y, bale.position().z});
    fall->deathPlayer = true;
    GameManager::instance->pauseGame = true;  // the pause holds nothing here either
    engine.frame(kFrame);
    EXPECT_TRUE(Log::global().contains(c.firstLine));
    run(3);
    EXPECT_EQ(baleX(), c.parksAt);
    const int lines = parkingLines();
    run(1);
    EXPECT_EQ(parkingLines(), lines) << "nothing is written while the bale rests";
  }
}

TEST_F(WaterfallTest, PauseDoesNotHoldTheBale) {
  load();
  begin();
  makeWaterfall({4, 0, 10}, -2, 2);
  engine.frame(kFrame);
  GameManager::instance->pauseGame = true;
  // B lies to the right of A and the bale has only just left A, so any progress shows as a larger
  // x.
  const float before = baleX();
  run(0.5f);
  EXPECT_GT(baleX(), before);
}

// The animal slides up column 4 across the water at row 5.
TEST_F(WaterfallTest, CrossingOnTheBaleIsSafeAndCrossingBesideItKills) {
  struct Case {
    float endA, endB;
    bool survives;
  };
  // With both ends at offset 0 the bale stays in column 4, in the animal's path. With ends at -3
  // and -1 it moves between x 1 and 3 and does not reach that column.
  for (Case c : {Case{0, 0, true}, Case{-3, -1, false}}) {
    SCOPED_TRACE(c.survives ? "on the bale" : "beside it");
    load();
    begin();
    makeWaterfall({4, 0, 5}, c.endA, c.endB);
    // The clock is kept across loads: the first case makes it, the second finds it.
    if (!TimeCompeticao::instance) place("templates/hud/TimeCompeticao.json", {});
    run(0.1f);
    ASSERT_TRUE(TimeCompeticao::instance);
    // The clock outlives a load and keeps its count, so each case compares against the number of
    // deaths at its own start.
    const int32_t deaths = TimeCompeticao::instance->death;
    swipe("Up");
    run(0.1f);
    EXPECT_EQ(dead(), !c.survives);
    EXPECT_EQ(fall->deathPlayer, !c.survives);
    EXPECT_EQ(TimeCompeticao::instance->death, deaths + (c.survives ? 0 : 1))
        << "a drowning counts in the time competition";
    if (c.survives) {
      EXPECT_EQ(animalCell().z, 7) << "across";
      EXPECT_FALSE(fall->activeDeath) << "out of the safe zone again";
    } else {
      run(1.0f);  // the bale has at most a unit to go; the level restarts 1.8 s after the death
      const float parked = baleX();
      // The ends are 4 - 3 = 1 and 4 - 1 = 3; a value between them would mean that the bale
      // stopped on the way.
      EXPECT_TRUE(parked == 1 || parked == 3) << "parked at an end, not at " << parked;
    }
  }
}

// A waterfall made over the resting animal: it enters the water and the safe zone in the same
// physics step.
TEST_F(WaterfallTest, EnteringTheWaterAndTheSafeZoneInOneStepIsSafe) {
  struct Case {
    float baleAt;
    bool survives;
  };
  for (Case c : {Case{0, true}, Case{2, false}}) {
    SCOPED_TRACE(c.survives ? "the bale over the animal" : "the bale beside it");
    load();
    begin();
    // Both ends get the same offset, which keeps the bale still: 0 leaves it over the animal, 2
    // leaves it two units to the side.
    makeWaterfall(animalCell(), c.baleAt, c.baleAt);
    run(0.2f);
    EXPECT_EQ(dead(), !c.survives);
  }
}

TEST_F(WaterfallTest, TheWaterJudgesAnEntryAfterTheWholeStepWhicheverSideHearsFirst) {
  struct Case {
    std::vector<const char*> heard;  // in this order, within one step
    bool survives;
  };
  // In the last case the safe zone is entered and left again before the water is heard, so the
  // earlier entry no longer protects the animal.
  for (const Case& c : {Case{{"water", "safe zone"}, true}, Case{{"safe zone", "water"}, true},
                        Case{{"water"}, false}, Case{{"safe zone", "left the safe zone", "water"}, false}}) {
    SCOPED_TRACE(std::string(c.heard.front()) + " first, " + std::to_string(c.heard.size()) + " notices");
    load();
    begin();
    makeWaterfall({4, 0, 10}, -2, 2);
    engine.frame(kFrame);
    MecanicWatherFallChild& safeZone = *fall->hayPos->getComponent<MecanicWatherFallChild>();
    // The handlers are called directly because physics would pick its own order. Copying each
    // notice into a std::string makes == compare the text and not the pointers.
    for (std::string notice : c.heard) {
      if (notice == "water") fall->onTriggerEnter(animalBox());
      if (notice == "safe zone") safeZone.onTriggerEnter(animalBox());
      if (notice == "left the safe zone") safeZone.onTriggerExit(animalBox());
    }
    EXPECT_FALSE(dead()) << "not before the step is over";
    engine.frame(kFrame);
    EXPECT_EQ(dead(), !c.survives);
  }
}

TEST_F(WaterfallTest, TheWaterKillsOnlyWhileTheLevelRunsAndOnEveryEntryAfterARevive) {
  load();
  begin();
  makeWaterfall({4, 0, 10}, -2, 2);
  engine.frame(kFrame);
  // An entry after the end of the game is dropped, not stored: the frame that follows leaves both
  // death flags unset.
  GameManager::instance->endGame = true;
  fall->onTriggerEnter(animalBox());
  engine.frame(kFrame);
  EXPECT_FALSE(dead());
  EXPECT_FALSE(fall->deathPlayer);

  GameManager::instance->endGame = false;
  fall->onTriggerEnter(animalBox());
  engine.frame(kFrame);
  ASSERT_TRUE(dead());
  animal().RevivePlayer();
  // Cleared by hand so that the later check on dead proves a second death and does not see the
  // first one again.
  GameManager::instance->dead = false;
  fall->onTriggerEnter(animalBox());
  engine.frame(kFrame);
  EXPECT_TRUE(dead()) << "again after the revive";
  EXPECT_TRUE(fall->deathPlayer);
}

TEST_F(WaterfallTest, AWaterfallWithoutItsEndsAndBaleIsReportedAndItsWaterStillDrowns) {
  load();
  begin();
  // Bypasses makeWaterfall, so the device has neither markers nor bale. The level must keep
  // running and the water must still kill without a safe zone to consult.
  fall = place("templates/devices/Waterfall.json", {4, 0, 10}).getComponent<MecanicWatherFall>();
  engine.frame(kFrame);
  EXPECT_TRUE(Log::global().contains("needs its end markers A and B and the bale as children 1, 2 and 3"));
  fall->onTriggerEnter(animalBox());
  engine.frame(kFrame);
  EXPECT_TRUE(dead());
}

}  // namespace
}  // namespace barn
