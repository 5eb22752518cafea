/*
 * Drives the animal by touches, keys, direct pushes and hand-made contacts, and checks where it
 * slides, stops and faces. Tests rebuild the pen, step until the side sensors have settled, feed
 * input and step again until the animal rests against a wall. Two mechanisms move it and leave
 * different traces: a swipe sets a movement flag and lastMovePlayer, while a direct push sets
 * lastCallMyRB and no movement flag. The pause tests depend on that difference, because resuming
 * continues from whichever of them is still set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Graphic.h"
#include "player/PlayerTestSupport.h"

namespace barn {
namespace {

using testing_support::Cell;
using testing_support::PlayerTest;

struct SlideCase {
  const char* name;
  Vector2 swipe;     // finger travel in screen pixels (y up)
  Vector3 velocity;  // while sliding
  float facing;      // yaw of the visible animal
  Vector3 restsAt;   // after the wall stop
  // Numbered 1 right, 2 left, 3 up, 4 down, which is not the order of the direction codes below.
  int blockedSide;   // side sensor number against the wall afterwards
  // Codes are 1 up, 2 down, 3 right, 4 left; 0 means that no direction has been accepted. A slide
  // to the right therefore ends with side 1 blocked and code 3.
  int32_t lastMove;  // direction code
};

// The pen's yard is x 1..5, z 1..3; the animal starts at (2, 2).
const SlideCase kSlides[] = {
    {"right", {12, 1}, {10, 0, 0}, 90, {5, 0.5f, 2}, 1, 3},
    {"left", {-12, -1}, {-10, 0, 0}, 270, {1, 0.5f, 2}, 2, 4},
    {"up", {0, 12}, {0, 0, 10}, 0, {2, 0.5f, 3}, 3, 1},
    {"down", {1, -12}, {0, 0, -10}, 180, {2, 0.5f, 1}, 4, 2},
};

// Maps a side number to its sensor flag, where true means free and false means blocked. Any number
// outside 1 to 3 reads the lower side.
bool sideFree(PlayerControl& p, int side) {
  switch (side) {
    case 1:
      return p.blRightTrigger;
    case 2:
      return p.blLeftTrigger;
    case 3:
      return p.blUpTrigger;
    default:
      return p.blDownTrigger;
  }
}

TEST_F(PlayerTest, ASwipeAtRestSlidesToTheWallSnapsAndTheSensorBlocksThatSide) {
  for (const SlideCase& c : kSlides) {
    SCOPED_TRACE(c.name);
    buildPen({2, 2});
    // Gives the sensors time to see the walls before the swipe.
    step(3);
    swipe(c.swipe);
    PlayerControl& p = player();
    EXPECT_TRUE(p.inMove);
    EXPECT_FALSE(p.activeCollision);
    EXPECT_NEAR(velocity().x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(velocity().z, c.velocity.z, 1e-4f);
    EXPECT_NEAR(p.persona->transform().localEulerAngles().y, c.facing, 1e-3f);
    EXPECT_TRUE(animator().getBool("Action"));
    EXPECT_EQ(p.lastMovePlayer, c.lastMove);
    EXPECT_EQ(p.lastCallMyRB, 0) << "a swipe is not a direct push";

    // 30 steps of 0.02 s cover 6 units at speed 10, more than the 4 units across the yard.
    step(30);
    // Exact comparison is possible because the wall stop snaps x and z to whole numbers.
    EXPECT_EQ(position().x, c.restsAt.x);
    EXPECT_EQ(position().z, c.restsAt.z);
    EXPECT_FLOAT_EQ(position().y, 0.5f);
    EXPECT_EQ(velocity().x, 0);
    EXPECT_EQ(velocity().z, 0);
    EXPECT_FALSE(anyMovementFlag());
    EXPECT_TRUE(p.activeCollision);
    EXPECT_FALSE(p.inMove);
    EXPECT_FALSE(animator().getBool("Action"));
    EXPECT_EQ(playerObject->getComponent<BoxCollider>()->size(), (Vector3{0.9f, 1, 0.9f}))
        << "back to its size at rest";
    for (int side = 1; side <= 4; ++side)
      EXPECT_EQ(sideFree(p, side), side != c.blockedSide) << "side " << side;
  }
}

TEST_F(PlayerTest, TheSlideRunsAtSpeedTimesOneHundredTimesTheFixedStep) {
  // The pen is 12 cells wide so that the measured stretch ends well before a wall.
  buildPen({1, 2}, 12);
  player().speed = 3;
  step(2);
  swipe({20, 0});
  // 3 x 100 x 0.02 = 6 units a second, hence about 1.2 units over the ten steps measured below.
  EXPECT_NEAR(velocity().x, 6.0f, 1e-4f);
  float before = position().x;
  step(10);
  EXPECT_NEAR(position().x - before, 6.0f * 0.2f, 0.05f);
}

TEST_F(PlayerTest, SwipesThatAcceptNothing) {
  struct Case {
    const char* name;
    Cell start;
    Vector2 swipe;
  };
  // The first two start against the left wall, whose sensor has to block that side first, hence
  // the steps before the swipe. The small upward part in the second must not turn a blocked swipe
  // into a move up. By contrast, (12, 1) is near enough to an axis to be accepted.
  const Case cases[] = {
      {"toward the wall on its left", {1, 2}, {-12, 0}},
      {"toward that wall with a small upward part", {1, 2}, {-12, 2}},
      {"perfectly diagonal", {2, 2}, {10, 10}},
      {"too far off the axis", {2, 2}, {10, 6}},
      {"too short", {2, 2}, {0.3f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buildPen(c.start);
    step(3);
    Vector3 before = position();
    swipe(c.swipe);
    step(10);
    EXPECT_FALSE(anyMovementFlag());
    EXPECT_EQ(position(), before);
    EXPECT_TRUE(player().activeCollision);
    EXPECT_EQ(player().lastMovePlayer, 0);
  }
}

TEST_F(PlayerTest, ASwipeWhileSlidingIsIgnored) {
  buildPen({1, 2});
  step(2);
  swipe({12, 0});
  swipe({0, 12});
  // The second swipe comes while blRight is set, so neither the flag nor the row z = 2 changes.
  EXPECT_TRUE(player().blRight);
  EXPECT_FALSE(player().blUp);
  step(30);
  EXPECT_EQ(position().x, 5);
  EXPECT_EQ(position().z, 2);
}

TEST_F(PlayerTest, TheFirstFrameOfATouchNeverMovesTheAnimal) {
  buildPen({2, 2});
  step(2);
  // The finger lands and moves far within its first frame, then holds still.
  input.frames.push_back([](Input& in) {
    in.feedTouch(0, TouchPhase::Began, {100, 100});
    in.feedTouch(0, TouchPhase::Moved, {400, 100});
  });
  step(5);
  EXPECT_TRUE(player().isSwiping);
  EXPECT_FALSE(anyMovementFlag());
  EXPECT_EQ(position(), (Vector3{2, 0.5f, 2}));
}

TEST_F(PlayerTest, AFingerLiftedWhileAnotherStaysStopsFollowingThenTheOtherIsTakenUp) {
  buildPen({2, 2});
  step(2);
  input.frames.push_back([](Input& in) {
    in.feedTouch(0, TouchPhase::Began, {100, 100});
    in.feedTouch(1, TouchPhase::Began, {300, 300});
  });
  input.frames.push_back([](Input& in) { in.feedTouch(0, TouchPhase::Ended, {100, 100}); });
  // One step for each queued frame and a third without new touches, by which the remaining finger
  // has been taken up.
  step(3);
  PlayerControl& p = player();
  ASSERT_TRUE(p.swipeFingerId.has_value());
  EXPECT_EQ(*p.swipeFingerId, 1) << "the remaining finger is followed as a new touch";
  input.frames.push_back([](Input& in) { in.feedTouch(1, TouchPhase::Moved, {300, 320}); });
  step();
  EXPECT_TRUE(p.blUp);
}

TEST_F(PlayerTest, TheDeadZoneScalesWithTheFrameTime) {
  struct Case {
    float fps;
    float pixels;
    bool accepted;
  };
  // The limit is the dead zone of 0.5 pixels scaled by frame time over 0.02 s: 0.5 at 50 fps,
  // about 0.417 at 60 and about 0.833 at 30. Each pair of cases lies just below and at or just
  // above its limit.
  const Case cases[] = {
      {50, 0.4f, false}, {50, 0.5f, true},  {60, 0.4f, false},
      {60, 0.42f, true}, {30, 0.8f, false}, {30, 0.84f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.pixels << " px");
    buildPen({2, 2});
    step(2);
    swipe({c.pixels, 0}, 1.0f / c.fps);
    EXPECT_EQ(player().lastMovePlayer == 3, c.accepted);
  }
}

TEST_F(PlayerTest, ValidateReportsTheTravelAndWhetherItReachedTheThreshold) {
  buildPen({2, 2});
  step(2);
  PlayerControl& p = player();
  p.previousTouchPosition = {10, 10};
  p.currentTouchPosition = {13, 14};
  float distance = 0;
  engine.time().deltaTime = 0.02f;
  // The result says only that the travel reached the threshold, not that a move was accepted. From
  // (10, 10) to (13, 14) the travel is 5, far above 0.5, yet no flag is set. The 0.2 pixels tried
  // next stay below it.
  EXPECT_TRUE(p.ValidadeWubboMovement({}, distance));
  EXPECT_FLOAT_EQ(distance, 5.0f);
  EXPECT_FALSE(anyMovementFlag()) << "(3, 4) is no axis";
  p.currentTouchPosition = {10.2f, 10};
  EXPECT_FALSE(p.ValidadeWubboMovement({}, distance));
}

TEST_F(PlayerTest, ALongDragTurnsAgainOnceTheAnimalRests) {
  buildPen({1, 1});
  step(2);
  input.frames.push_back([](Input& in) { in.feedTouch(0, TouchPhase::Began, {100, 100}); });
  input.frames.push_back([](Input& in) { in.feedTouch(0, TouchPhase::Moved, {112, 100}); });
  step(2);
  step(30);
  EXPECT_EQ(position().x, 5);
  // The same finger, never lifted, goes 15 pixels up after the animal has come to rest at x = 5,
  // and that counts as a new turn.
  input.frames.push_back([](Input& in) { in.feedTouch(0, TouchPhase::Moved, {112, 115}); });
  step(30);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 3}));
}

TEST_F(PlayerTest, ArrowKeysSteerWithoutAThreshold) {
  struct Case {
    const char* key;
    Vector3 restsAt;
  };
  const Case cases[] = {
      {"Right", {5, 0.5f, 2}}, {"Left", {1, 0.5f, 2}}, {"Up", {2, 0.5f, 3}}, {"Down", {2, 0.5f, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    buildPen({2, 2});
    step(2);
    press(c.key);
    EXPECT_TRUE(anyMovementFlag());
    step(30);
    EXPECT_EQ(position(), c.restsAt);
    // Against the wall now: the same key does nothing.
    press(c.key);
    EXPECT_FALSE(anyMovementFlag());
  }
}

TEST_F(PlayerTest, PauseStopsTheAnimalAndResumePushesItOn) {
  buildPen({1, 2});
  step(2);
  PlayerControl& p = player();
  // Pushes the body directly, as a bounce does, so the direction is remembered in lastCallMyRB and
  // resume has no movement flag to go by.
  p.VelocityRight();
  EXPECT_EQ(p.lastCallMyRB, 3);
  EXPECT_FALSE(p.blRight) << "a direct push sets no movement flag";
  step(5);
  manager->PauseGame(true);
  // Checked without a step in between: pausing stops the body at once, and resuming below restores
  // its speed just as directly.
  EXPECT_EQ(velocity().x, 0);
  Vector3 paused = position();
  swipe({0, 12});
  step(10);
  EXPECT_EQ(position(), paused);
  EXPECT_FALSE(p.isSwiping) << "input is not followed while paused";

  manager->PauseGame(false);
  EXPECT_NEAR(velocity().x, 10, 1e-4f);
  step(30);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 2}));
}

TEST_F(PlayerTest, APushEndsAtTheWallSoALaterPauseLeavesTheAnimalAtRest) {
  buildPen({1, 2});
  SceneObject& alien = engine.activeScene().createObject("Alien");
  // The tag is what makes this collider bounce the animal instead of stopping it like a wall.
  alien.setTag("ET");
  alien.transform().setPosition({4, 0.5f, 2});
  alien.addComponent<BoxCollider>().setSize({0.6f, 1, 0.6f});
  step(2);
  swipe({12, 0});
  step(30);
  ASSERT_EQ(position(), (Vector3{1, 0.5f, 2})) << "bounced back to the left wall";
  swipe({0, 12});
  step(30);
  swipe({12, 0});
  step(30);
  // The bounce was a push to the left. Resting at x = 5 with the left side open, a push still
  // remembered would carry the animal away after the pause; against the left wall it would go
  // unnoticed.
  ASSERT_EQ(position(), (Vector3{5, 0.5f, 3})) << "the way left is open from here";
  manager->PauseGame(true);
  step(2);
  manager->PauseGame(false);
  step(30);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 3})) << "the bounce ended long ago";
  EXPECT_EQ(velocity().x, 0);
  EXPECT_EQ(player().lastCallMyRB, 0);
}

TEST_F(PlayerTest, AnAnimalSlidingWhenPausedGoesOnFromItsMovementFlag) {
  buildPen({1, 2});
  step(2);
  // A swipe leaves lastCallMyRB at 0, so here resuming has to take the direction from blRight.
  swipe({12, 0});
  manager->PauseGame(true);
  step(10);
  EXPECT_EQ(velocity().x, 0);
  manager->PauseGame(false);
  step(30);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 2}));
}

TEST_F(PlayerTest, TheAnimalWorksWithoutALevelManager) {
  // The last argument leaves out the level manager; 7 by 5 cells give the usual yard of x 1 to 5
  // and z 1 to 3.
  buildPen({2, 2}, 7, 5, false);
  step(2);
  swipe({12, 0});
  step(30);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 2}));
}

TEST_F(PlayerTest, AWallStopSnapsHalvesToTheEvenNeighbour) {
  struct Case {
    Vector3 at;
    Vector3 snapped;
  };
  // Halves go to the even neighbour: 3.5 becomes 4 but 2.5 becomes 2, where rounding away from
  // zero would give 3. Height is left alone, as the 0.7 shows.
  const Case cases[] = {
      {{3.5f, 0.5f, -2.5f}, {4, 0.5f, -2}},
      {{2.5f, 0.7f, 0.49f}, {2, 0.7f, 0}},
      {{-0.5f, 0.5f, 1.51f}, {0, 0.5f, 2}},
      {{4.98f, 0.5f, 2.02f}, {5, 0.5f, 2}},
  };
  buildPen({2, 2});
  step(2);
  SceneObject& wall = *engine.findWithTag("Wall");
  for (const Case& c : cases) {
    playerObject->transform().setPosition(c.at);
    Contact contact;
    contact.other = &wall;
    // Calling the handler directly tests the snap alone, with no physics step to move the animal
    // between placing it and reading it.
    player().onContactBegin(contact);
    EXPECT_EQ(position(), c.snapped) << c.at.x << ", " << c.at.z;
  }
}

TEST_F(PlayerTest, TheColliderSizeAfterAWallStopDependsOnWhatWasHit) {
  struct Case {
    const char* wallName;
    Vector3 size;
  };
  // Both objects are walls in the same place; the name alone selects the collider size after the
  // stop.
  const Case cases[] = {{"Wall", {0.9f, 1, 0.9f}}, {"BlocoQueRoda", {0.8f, 0.8f, 0.8f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wallName);
    buildPen({3, 2});
    // Renames the wall that ends row z = 2 on the left, the one this slide runs into.
    wallAt({0, 2}).setName(c.wallName);
    step(2);
    swipe({-12, 0});
    step(30);
    EXPECT_EQ(position().x, 1);
    EXPECT_EQ(playerObject->getComponent<BoxCollider>()->size(), c.size);
  }
}

TEST_F(PlayerTest, TheWallShockWaitsATenthOfASecondBeforeItCanSoundAgain) {
  buildPen({2, 2});
  step(2);
  PlayerControl& p = player();
  SceneObject& wall = *engine.findWithTag("Wall");
  Contact contact;
  contact.other = &wall;
  p.onContactBegin(contact);
  EXPECT_FALSE(p.desabledImpactSfx);
  step(3);  // 0.06 s
  // Falls inside the running wait. Had it started the wait afresh, the flag would stay false until
  // 0.16 s instead of turning true at 0.1 s.
  p.onContactBegin(contact);
  EXPECT_FALSE(p.desabledImpactSfx);
  step(2);  // 0.1 s after the first contact
  EXPECT_TRUE(p.desabledImpactSfx) << "the second contact did not start a cooldown of its own";
}

TEST_F(PlayerTest, TheSideSensorsAreFreedJustAfterTheStopAndBlockedAgainAtTheNextStep) {
  buildPen({4, 2});
  step(3);
  EXPECT_TRUE(player().blRightTrigger);
  swipe({12, 0});
  step(20);
  PlayerControl& p = player();
  EXPECT_FALSE(p.blRightTrigger);
  SceneObject& wall = *engine.findWithTag("Wall");
  Contact contact;
  contact.other = &wall;
  p.onContactBegin(contact);
  // One step lasts 0.02 s, longer than the 0.01 s delay, so the sides are free at its end. The
  // sensor blocks the right side again only in the step after that.
  step();
  EXPECT_TRUE(p.blRightTrigger && p.blLeftTrigger && p.blUpTrigger && p.blDownTrigger)
      << "freed after 0.01 s";
  EXPECT_FALSE(p.inMove);
  step();
  EXPECT_FALSE(p.blRightTrigger) << "blocked again by the sensor's next physics step";
  EXPECT_TRUE(p.blLeftTrigger);
}

TEST_F(PlayerTest, TheAlienSendsTheAnimalBackTheWayItCame) {
  buildPen({1, 2});
  SceneObject& alien = engine.activeScene().createObject("Alien");
  alien.setTag("ET");
  alien.transform().setPosition({4, 0.5f, 2});
  alien.addComponent<BoxCollider>().setSize({0.6f, 1, 0.6f});
  step(2);
  swipe({12, 0});
  // Long enough to reach the alien but not to get back to the wall, so the push is still under way
  // when its code, speed and facing are read.
  step(12);
  PlayerControl& p = player();
  EXPECT_FALSE(p.blRight);
  EXPECT_EQ(p.lastCallMyRB, 4);
  EXPECT_NEAR(velocity().x, -10, 1e-4f);
  EXPECT_NEAR(p.persona->transform().localEulerAngles().y, 270, 1e-3f);
  step(30);
  EXPECT_EQ(position(), (Vector3{1, 0.5f, 2}));
}

TEST_F(PlayerTest, TheSensitivityLabelShowsTheDeadZone) {
  buildPen({2, 2});
  SceneObject& label = engine.activeScene().createObject("Sensitivity");
  Text& text = label.addComponent<Text>();
  player().swipeSensitivityText = Ref<Text>(&text);
  step();
  EXPECT_EQ(text.text, "0.5");
  // Adds 2 to the dead zone of 0.5. The label is read again without a step, so the operation
  // itself has to refresh the text.
  ASSERT_TRUE(player().typeInfo()->invoke(player(), "AddToSwipeSensitiity", OpArg{2}));
  EXPECT_FLOAT_EQ(player().swipeDeadzone, 2.5f);
  EXPECT_EQ(text.text, "2.5");
}

TEST_F(PlayerTest, TheAnimalIsOnLayerNineAndTheSingleton) {
  buildPen({2, 2});
  EXPECT_EQ(playerObject->layer(), 9);
  EXPECT_EQ(PlayerControl::instance.get(), &player());
  EXPECT_EQ(playerObject->tag(), "Player");
  // The layer, tag and singleton are in place once the pen is built, but the manager's link to the
  // player is checked only after a step.
  step();
  EXPECT_EQ(manager->myPlayer.get(), &player());
}

}  // namespace
}  // namespace barn
