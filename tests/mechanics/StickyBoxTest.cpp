#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/FatherBoresHunter.h"
#include "mechanics/StickyBoxBehaviour.h"
#include "mechanics/StickyBoxHandler.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/HunterPack.h"
#include "support/PathStops.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 0.02f;

// The game's sticky box template on a path of point markers: in a scene with the save component
// and a level manager, or on the real level "FasesOficiais - 1A" with its animal (resting at
// (4, 2); open floor from x 1 to 7 and z 1 to 11, walls all round).
class StickyBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "sticky"); }
  void TearDown() override { removeDataFolder(dataDir); }

  // The scene becomes active only after both components are in it. Calling this again within a
  // test starts over with a fresh scene, so the box made before must not be used any more.
  void emptyLevel() {
    auto scene = std::make_unique<Scene>(engine, "Sticky boxes");
    scene->createObject("Save").addComponent<JsonLoad>();
    scene->createObject("GameManager").addComponent<GameManager>();
    engine.setActiveScene(std::move(scene));
  }
  // A failed ASSERT here leaves only this helper, not the test that called it; `pig` is then not
  // refreshed.
  void realLevel() {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    engine.setInputSource(&input);
    run(1.0f);  // the loading screen lifts
    pig = engine.find("Player")->getComponent<PlayerControl>();
  }
  // A box starting at `start` with markers at `points`; `configure` runs before it is made.
  StickyBoxBehaviour& makeBox(Vector3 start, const std::vector<Vector3>& points,
                              const std::function<void(StickyBoxBehaviour&)>& configure = {}) {
    // Built under an inactive holder, so that the path is whole when the box is made.
    SceneObject& holder = engine.activeScene().createObject("Devices");
    holder.setActive(false);
    auto& boxTemplate = engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/StickyBox.json");
    SceneObject& root = instantiate(boxTemplate, &holder);
    // Child 0 of the template is the box that moves. The markers are added after it as its
    // siblings, so it keeps index 0 and they do not travel with it.
    root.child(0)->transform().setPosition(start);
    for (size_t i = 0; i < points.size(); ++i)
      root.createChild("Point " + std::to_string(i)).transform().setPosition(points[i]);
    handler = root.getComponent<StickyBoxHandler>();
    box = root.child(0)->getComponent<StickyBoxBehaviour>();
    // Set before `configure` runs, so a test can still choose another waiting time.
    box->idleTime = 1;
    if (configure) configure(*box);
    holder.setActive(true);
    return *box;
  }
  Vector3 position() { return box->transform().position(); }
  Vector3 pigPosition() { return pig->transform().position(); }
  // Riding is a parent link: a stuck animal is a direct child of the box.
  bool riding() { return pig->object().parent() == &box->object(); }
  void run(float seconds) {
    // The slack absorbs the rounding of summed 0.02 steps, which could otherwise add a frame. With
    // it run(kFrame) is exactly one frame: 0 is below 0.0199, 0.02 is not.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  // Presses an arrow key and runs until the animal's move is over.
  void move(const std::string& key) {
    input.keys.push_back(key);
    // At least one frame runs before the first question, so the key press has been offered to the
    // game. The limit of 3 s turns a move that never ends into a failed check instead of a hang.
    float t = 0;
    do {
      engine.frame(kFrame);
      t += kFrame;
    } while (t < 3 && !moveIsOver(t));
  }
  // The points the box stops at, in order, over `seconds`.
  std::vector<Vector3> stops(float seconds) { return restingPoints(engine, box->object(), seconds, kFrame); }

  Engine engine;
  std::filesystem::path dataDir;
  ScriptedPlayer input;
  // These three point into the current scene and own nothing: realLevel sets `pig`, makeBox the
  // other two, which then mean the newest box.
  PlayerControl* pig = nullptr;
  StickyBoxHandler* handler = nullptr;
  StickyBoxBehaviour* box = nullptr;
};

// Three corners of a triangle at the box's height. In the handler's list they have the indices 0,
// 1 and 2, as the box's own place comes first.
const Vector3 S{0, 0.5f, 0}, A{3, 0.5f, 0}, B{3, 0.5f, 3};

TEST_F(StickyBoxTest, WaitsAtEachPointOfItsLoopStartingWithItsOwnPlace) {
  emptyLevel();
  makeBox(S, {A, B});
  // 48 frames, just short of the waiting time of 1 s, so the box must still be in its first stop.
  run(0.96f);
  EXPECT_EQ(handler->positionsList.size(), 3u);
  EXPECT_TRUE(samePosition(position(), S)) << "the first stop is at the start";
  EXPECT_FALSE(box->canMove);
  EXPECT_TRUE(beginsWithStops(stops(12), {S, A, B, S, A}));
}

// The list holds S and A alone, so stepping past A wraps straight back to S.
TEST_F(StickyBoxTest, OneMarkerMakesTheBoxShuttle) {
  emptyLevel();
  makeBox(S, {A});
  EXPECT_TRUE(beginsWithStops(stops(10), {S, A, S, A}));
}

TEST_F(StickyBoxTest, APathWithoutAMarkerIsReportedAndTheBoxStandsStill) {
  emptyLevel();
  makeBox(S, {A});
  // Shows that a path with a marker does not cause the report, so the one found below stems from
  // the second box.
  EXPECT_FALSE(Log::global().contains("the sticky box path has no point marker"));
  makeBox(S, {});
  EXPECT_TRUE(
      Log::global().contains("object \"Devices/Sticky Box Path\", component StickyBoxHandler: the sticky box "
                             "path has no point marker"))
      << "reported when the box is made";
  // Three times the waiting time, so a `canMove` that is still false cannot be put down to the
  // first stop.
  run(3);
  EXPECT_TRUE(samePosition(position(), S));
  EXPECT_FALSE(box->canMove);
}

TEST_F(StickyBoxTest, TheHandlerStepsItsIndexRoundTheLoopBothWays) {
  emptyLevel();
  makeBox(S, {A, B});
  run(kFrame);
  struct Case {
    int32_t from;
    int32_t plus, minus;
    int32_t expected;
  };
  // With three positions, 2 + 1 wraps to 0, 0 - 1 to 2, 1 - 2 to 2, and 2 + 4 = 6 goes round twice
  // to 0. A count of -1 takes no step at all rather than one the other way.
  for (Case c : {Case{1, 1, 0, 2}, Case{2, 1, 0, 0}, Case{0, 0, 1, 2}, Case{1, 0, 2, 2}, Case{2, 4, 0, 0},
                 Case{1, -1, 0, 1}, Case{1, 0, 0, 1}}) {
    handler->nextPositionIndex = c.from;
    handler->IndexPlus(c.plus);
    handler->IndexMinus(c.minus);
    EXPECT_EQ(handler->nextPositionIndex, c.expected)
        << "from " << c.from << " +" << c.plus << " -" << c.minus;
  }
  // Heading for B (index 0 next): a retreat's two steps leave S as the target and B next.
  handler->nextPositionIndex = 0;
  box->Retreat();
  EXPECT_TRUE(samePosition(box->nextPosition, S));
  // Two steps back from 0 go to 2 and then 1, the index of A, which is why the next change picks
  // A.
  EXPECT_EQ(handler->nextPositionIndex, 1);
  handler->ChangeNextPosition();
  EXPECT_TRUE(samePosition(box->nextPosition, A)) << "the point it came from";
}

TEST_F(StickyBoxTest, TheStopTimerRunsWhilePausedOrSwitchedOffButTheBoxStaysPut) {
  struct Case {
    const char* name;
    bool paused;
    bool active;
  };
  for (Case c : {Case{"paused", true, true}, Case{"switched off", false, false}}) {
    emptyLevel();
    makeBox(S, {A}, [&](StickyBoxBehaviour& b) { b.active = c.active; });
    GameManager::instance->pauseGame = c.paused;
    // 0.1 s beyond the waiting time: the timer has run out and the next target is chosen, yet the
    // box has not left S.
    run(1.1f);
    EXPECT_TRUE(box->canMove) << c.name;
    EXPECT_TRUE(samePosition(box->nextPosition, A)) << c.name;
    EXPECT_TRUE(samePosition(position(), S)) << c.name;
    GameManager::instance->pauseGame = false;
    box->active = true;
    // A single frame must be enough to see it move; a timer that had been held would need another
    // second.
    run(kFrame);
    EXPECT_GT(position().x, S.x) << c.name << ": ready to travel the moment play resumes";
  }
}

// The two sides of each axis are set differently, so mixing up plus and minus on either axis would
// fail.
TEST_F(StickyBoxTest, EachSideShowsItsStickyPatchExactlyWhenItSticks) {
  emptyLevel();
  makeBox(S, {A}, [](StickyBoxBehaviour& b) {
    b.xPlus = true;
    b.xMinus = false;
    b.zPlus = false;
    b.zMinus = true;
  });
  run(kFrame);
  EXPECT_TRUE(box->goStickyXPlus->activeSelf());
  EXPECT_FALSE(box->goStickyXMinus->activeSelf());
  EXPECT_FALSE(box->goStickyZPlus->activeSelf());
  EXPECT_TRUE(box->goStickyZMinus->activeSelf());
}

// --- The animal's side, on the real level ---

TEST_F(StickyBoxTest, SlidingIntoAStickySideTowardsTheBoxSticksOneCellOffIt) {
  struct Case {
    const char* name;
    bool xMinusSticks;
    bool expectRiding;
  };
  for (Case c : {Case{"sticky side", true, true}, Case{"plain side", false, false}}) {
    realLevel();
    makeBox({6, 0.5f, 2}, {{6, 0.5f, 6}}, [&](StickyBoxBehaviour& b) {
      b.xMinus = c.xMinusSticks;
      // Longer than the whole case, which takes at most 50 frames and 0.5 s, or 1.5 s: the box is
      // still at its start when the animal's place is checked.
      b.idleTime = 2;
    });
    ASSERT_TRUE(SoundManager::instance);
    AudioSource& touchSound = *SoundManager::instance->asCsheep;
    const uint64_t touchesBefore = touchSound.playCount();
    input.keys.push_back("Right");
    // Ends on the first frame of the ride, so that the animation state is read while the touch is
    // fresh. On the plain side all 50 frames pass.
    for (int i = 0; i < 50 && !riding(); ++i) engine.frame(kFrame);
    EXPECT_EQ(riding(), c.expectRiding) << c.name;
    if (c.expectRiding) {
      EXPECT_EQ(box->getComponent<Animator>()->currentState(), "touch");
    }
    run(0.5f);
    EXPECT_EQ(riding(), c.expectRiding) << c.name;
    EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 2}))
        << c.name << ": stopped against the box either way";
    EXPECT_EQ(touchSound.playCount(), touchesBefore + 1) << c.name << ": the touch sounds either way";
  }
}

// The heading and side rule on the touch itself, with the animal placed by hand.
TEST_F(StickyBoxTest, OnlyASideFacingTheAnimalsLastSlideSticks) {
  struct Case {
    const char* name;
    Vector3 offset;  // the animal's place from the box
    float heading;   // its model's turn
    bool xPlus;
    // Where the animal must sit, as an offset from the box; empty when it must stay free.
    std::optional<Vector3> side;
  };
  // A heading of 0 faces +Z, 90 +X, 180 -Z and 270 -X, and a side sticks when the heading leads
  // from the animal to the box: at +X that is 270, not 90. Sticking also drops the sideways
  // offset, so {0.2, 0, 1} becomes {0, 0, 1}.
  const Case cases[] = {
      {"+X heading 270", {1, 0, 0}, 270, true, Vector3{1, 0, 0}},
      {"+X heading -90", {1, 0, 0}, -90, true, Vector3{1, 0, 0}},
      {"+X heading 90", {1, 0, 0}, 90, true, std::nullopt},
      {"+X not sticky", {1, 0, 0}, 270, false, std::nullopt},
      {"-Z heading 359.6 rounds to 360, a full turn", {0, 0, -1}, 359.6f, true, Vector3{0, 0, -1}},
      {"-Z heading 0.4", {0, 0, -1}, 0.4f, true, Vector3{0, 0, -1}},
      {"-Z heading 180", {0, 0, -1}, 180, true, std::nullopt},
      {"+Z heading 180", {0.2f, 0, 1}, 180, true, Vector3{0, 0, 1}},
      {"corner: the X sides are tested", {-0.9f, 0, -0.9f}, 0, true, std::nullopt},
      {"corner heading 90", {-0.9f, 0, -0.9f}, 90, true, Vector3{-1, 0, 0}},
  };
  for (const Case& c : cases) {
    realLevel();
    makeBox({6, 0.5f, 5}, {{6, 0.5f, 9}}, [&](StickyBoxBehaviour& b) {
      b.xPlus = c.xPlus;
      b.idleTime = 2;
    });
    run(kFrame);
    pig->transform().setPosition(position() + c.offset);
    pig->persona->transform().setLocalEulerAngles({0, c.heading, 0});
    Contact touch;
    touch.other = &pig->object();
    touch.otherCollider = pig->getComponent<BoxCollider>();
    box->onContactBegin(touch);
    // The ride, or its absence, has to outlast an ordinary frame and not just the call.
    run(kFrame);
    ASSERT_EQ(riding(), c.side.has_value()) << c.name;
    if (c.side) {
      EXPECT_TRUE(samePosition(pigPosition(), position() + *c.side)) << c.name;
    }
  }
}

// The box travels across the animal's lane as it slides in: the animal's own wall stop snaps it
// to the grid, and it sticks after that, exactly one cell off the travelling box.
TEST_F(StickyBoxTest, AnAnimalStickingToATravellingBoxSitsOneCellOffAndStays) {
  realLevel();
  makeBox({6, 0.5f, 1}, {{6, 0.5f, 5}}, [](StickyBoxBehaviour& b) {
    b.idleTime = 0;
    b.speed = 1;
  });
  // Gives the box time to get under way, so that it is crossing the lane z = 2 when the animal
  // arrives beside it.
  run(0.76f);
  input.keys.push_back("Right");
  for (int i = 0; i < 30 && !riding(); ++i) engine.frame(kFrame);
  ASSERT_TRUE(riding());
  // The distance to the nearest whole cell. Were it near zero, the test would pass without having
  // tried a box between cells.
  const float offGrid = position().z - std::round(position().z);
  EXPECT_GT(std::abs(offGrid), 0.05f) << "the box was between cells";
  EXPECT_NEAR(Vector3::distance(pigPosition(), position()), 1.0f, 1e-4f);
  for (int i = 0; i < 20; ++i) {
    engine.frame(kFrame);
    ASSERT_TRUE(riding()) << "frame " << i;
    EXPECT_NEAR(pigPosition().x, position().x - 1, 1e-4f);
    EXPECT_NEAR(pigPosition().z, position().z, 1e-4f);
  }
  // The stop at the marker snaps the box and its rider.
  for (int i = 0; i < 200 && !samePosition(position(), {6, 0.5f, 5}); ++i) engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 5}));
  EXPECT_TRUE(riding());
}

// Which side of a touch hears of it first is the physics' business: both orders give the same
// rider. The touch is told by hand here, in each order, while the box is between cells.
TEST_F(StickyBoxTest, WhicheverSideHearsTheTouchFirstTheRiderSitsOneCellOff) {
  for (bool boxFirst : {true, false}) {
    realLevel();
    makeBox({6, 0.5f, 2.3f}, {{6, 0.5f, 6}}, [](StickyBoxBehaviour& b) { b.idleTime = 2; });
    run(kFrame);
    // Off on both axes: 0.87 from the box along X and 0.3 along Z. The animal must end at z 2.3,
    // the box's own, and not at the grid's 2.
    pig->transform().setPosition({5.13f, 0.5f, 2});
    pig->persona->transform().setLocalEulerAngles({0, 90, 0});
    Contact toBox, toPig;
    toBox.other = &pig->object();
    toBox.otherCollider = pig->getComponent<BoxCollider>();
    toPig.other = &box->object();
    toPig.otherCollider = box->getComponent<BoxCollider>();
    if (boxFirst) box->onContactBegin(toBox);
    pig->onContactBegin(toPig);
    if (!boxFirst) box->onContactBegin(toBox);
    // Lets both reactions play out, while 0.1 s is far within the stop of 2 s, so the box is still
    // at z 2.3.
    for (int i = 0; i < 5; ++i) engine.frame(kFrame);
    ASSERT_TRUE(riding()) << (boxFirst ? "box first" : "animal first");
    EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 2.3f})) << (boxFirst ? "box first" : "animal first");
  }
}

// The animal slides after a plain box that travels away from it and stops against it while the
// box is between cells: its wall stop snaps it into a cell the box still half fills, and the
// physics pushes it out as the box moves on. It comes to rest on its cell all the same.
TEST_F(StickyBoxTest, AnAnimalStoppingAgainstABoxThatMovesAwayRestsOnItsCell) {
  // How long the box has travelled when the swipe comes: the first two stop the animal deep in
  // the box's cell, the last just as the box clears it.
  for (float delay : {0.2f, 0.26f, 0.32f}) {
    SCOPED_TRACE("swipe after " + std::to_string(delay) + " s");
    realLevel();
    makeBox({5, 0.5f, 2}, {{7, 0.5f, 2}}, [](StickyBoxBehaviour& b) {
      b.xPlus = b.xMinus = b.zPlus = b.zMinus = false;
      b.idleTime = 0.1f;
      b.speed = 2;
    });
    run(delay);
    input.keys.push_back("Right");
    int restingFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
      engine.frame(kFrame);
      if (pig->inMove || !pig->activeCollision) continue;
      ++restingFrames;
      EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 2}))
          << "frame " << frame << ": at rest at x " << pigPosition().x << ", the box at x " << position().x;
    }
    EXPECT_GT(restingFrames, 20);
    EXPECT_FALSE(riding());
  }
}

TEST_F(StickyBoxTest, BeforeAFreeAnimalTheBoxRetreatsOnceAndGoesBackToWhereItCameFrom) {
  realLevel();
  // S to A runs through the animal at (4, 2); the rest of the loop is never reached.
  const Vector3 start{7, 0.5f, 2};
  // The list is start, (2, 2), (2, 5), (1, 2). On the way to index 1 the next index is 2, and a
  // retreat's two steps back make it 0, the start. From there the box tries index 1 again and is
  // stopped again at x 5, one cell short of the animal.
  makeBox(start, {{2, 0.5f, 2}, {2, 0.5f, 5}, {1, 0.5f, 2}},
          [](StickyBoxBehaviour& b) { b.idleTime = 0.5f; });
  std::vector<Vector3> seen = stops(6);
  EXPECT_TRUE(beginsWithStops(seen, {start, {5, 0.5f, 2}, start, {5, 0.5f, 2}, start}));
  EXPECT_TRUE(samePosition(pigPosition(), {4, 0.5f, 2})) << "never pushed";
  EXPECT_FALSE(riding());
}

// The animal rides on the box's leading side (+X) towards the east wall (x = 8).
TEST_F(StickyBoxTest, ARiderIsPushedAlongUnlessAWallStandsBehindIt) {
  struct Case {
    const char* name;
    Vector3 target;
    float seconds;
    std::vector<Vector3> stops;
  };
  const Vector3 start{2, 0.5f, 2};
  // The rider sits at the box's x + 1. With the box at 5 the cell two ahead is 7, still open
  // floor. On the way to 7 the box gets as far as 6, where two ahead is the wall at 8, so it stops
  // there with its rider at 7.
  const Case cases[] = {
      {"no wall two cells ahead: it arrives", {5, 0.5f, 2}, 3.5f, {start, {5, 0.5f, 2}}},
      {"a wall two cells ahead: it retreats and goes back", {7, 0.5f, 2}, 5.5f, {start, {6, 0.5f, 2}, start}},
  };
  for (const Case& c : cases) {
    realLevel();
    makeBox(start, {c.target}, [](StickyBoxBehaviour& b) { b.idleTime = 1.5f; });
    move("Left");
    ASSERT_TRUE(riding()) << c.name;
    ASSERT_TRUE(samePosition(pigPosition(), {3, 0.5f, 2}));
    // Emptied so that the count of "Null" below covers the journey alone.
    Log::global().clear();
    // The box is still in its first stop at the start.
    std::vector<Vector3> seen = stops(c.seconds);
    EXPECT_TRUE(beginsWithStops(seen, c.stops)) << c.name;
    EXPECT_TRUE(riding()) << c.name;
    EXPECT_NEAR(pigPosition().x, position().x + 1, 1e-4f) << c.name;
    EXPECT_EQ(Log::global().count("Null"), 1) << c.name << ": the wall probe is written when it changes";
  }
}

TEST_F(StickyBoxTest, ARiderFartherThanOnePointZeroTwoIsReleasedOntoTheGrid) {
  realLevel();
  makeBox({2, 0.5f, 2}, {{2, 0.5f, 6}}, [](StickyBoxBehaviour& b) { b.idleTime = 2; });
  move("Left");
  ASSERT_TRUE(riding());
  // About 1.015 from the box in a straight line, just inside the limit of 1.02.
  pig->transform().setPosition(position() + Vector3{1.01f, 0, 0.1f});
  engine.frame(kFrame);
  EXPECT_TRUE(riding()) << "within reach";
  // About 1.05 away, past the limit. The release rounds (3.03, 2.1) to the cell (3, 2) and also
  // brings the raised height back to 0.5.
  pig->transform().setPosition(position() + Vector3{1.03f, 0.2f, 0.1f});
  engine.frame(kFrame);
  EXPECT_FALSE(riding());
  EXPECT_EQ(pig->object().parent(), nullptr);
  EXPECT_TRUE(samePosition(pigPosition(), {3, 0.5f, 2}));
}

TEST_F(StickyBoxTest, MovingOffTheBoxPlaysBindAndHandsTheHuntersTheReleasePoint) {
  realLevel();
  BoresHunter& wolfHunter = addHunterPack(engine, {7, 0.5f, 11}, 100);
  makeBox({2, 0.5f, 2}, {{2, 0.5f, 6}}, [](StickyBoxBehaviour& b) { b.idleTime = 2; });
  move("Left");
  ASSERT_TRUE(riding());
  const size_t pointsBefore = wolfHunter.listPosTrans.size();
  AudioSource& releaseSound = *SoundManager::instance->asCsheepExit;
  const uint64_t releasesBefore = releaseSound.playCount();
  input.keys.push_back("Up");
  // One frame rather than move(), because the release is checked at the moment it happens, before
  // the slide is over.
  engine.frame(kFrame);
  EXPECT_FALSE(riding());
  EXPECT_EQ(box->getComponent<Animator>()->currentState(), "bind");
  EXPECT_EQ(releaseSound.playCount(), releasesBefore + 1);
  ASSERT_EQ(wolfHunter.listPosTrans.size(), pointsBefore + 1);
  // The hunters get the cell the animal left from, at height 0 and not at the animal's own 0.5.
  EXPECT_TRUE(samePosition(wolfHunter.listPosTrans.back(), {3, 0, 2}));
  float t = 0;
  // Finishes the slide as move() would, without pressing a key again. The animal ends at z 11, the
  // last open cell before the wall.
  while (t < 3 && !moveIsOver(t)) {
    engine.frame(kFrame);
    t += kFrame;
  }
  EXPECT_TRUE(samePosition(pigPosition(), {3, 0.5f, 11})) << "slides off as usual";
}

}  // namespace
}  // namespace barn
