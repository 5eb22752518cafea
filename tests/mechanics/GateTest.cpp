/*
 * Slides the animal up one column of a real level and checks when a gate opens, what sound and
 * vibration that causes and how far the animal gets. Gates and pickups are placed into the level
 * that start() has loaded, so each test calls start() first, then places its devices, runs a few
 * frames and swipes. Results come from the gate's own fields and the cell where the animal
 * stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BlockCount.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/LevelRun.h"

namespace barn {
namespace {

// Counting gates and power-up pickups on column 4 of level 1A, which the animal slides up
// from (4, 2) to (4, 7).
class GateTest : public LevelRun {
 protected:
  BlockCount& gate(int z, float turn = 0) {
    return *place("templates/devices/Gate.json", {4, 0, static_cast<float>(z)}, {0, turn, 0})
                .getComponent<BlockCount>();
  }
  void pickup(int z) { place("templates/devices/PowerUp.json", {4, 0, static_cast<float>(z)}); }
  void start() {
    load();
    begin();
  }
  bool open(BlockCount& g) { return !g.blockMetod; }
  std::string state(BlockCount& g) { return g.myAnim->currentState(); }
};

TEST_F(GateTest, WithoutThePowerUpTheGateIsAWall) {
  start();
  BlockCount& closed = gate(5);
  run(0.1f);
  swipe("Up");
  EXPECT_EQ(animalCell().z, 4) << "stopped in front of it";
  EXPECT_FALSE(open(closed));
  EXPECT_EQ(state(closed), "Closed");
  closed.CollisionBlock(false);
  EXPECT_FALSE(open(closed)) << "a sensor entered without the power-up does nothing";
}

TEST_F(GateTest, ThePowerUpOpensTheGateFromTheSideEnteredWithSixtyMillisecondsOfVibrationEvenWhenOff) {
  struct Case {
    float turn;  // turned half round, side B faces the animal
    const char* animation;
  };
  for (Case c : {Case{0, "BlockGateA"}, Case{180, "BlockGateB"}}) {
    SCOPED_TRACE(c.animation);
    start();
    // Vibration is switched off here, yet the opening pulse is still expected below: the gate does
    // not follow this setting.
    GameManager::instance->ConfigVibration(false);
    pickup(3);
    BlockCount& g = gate(5, c.turn);
    run(0.1f);
    // Cleared after the setup frames, so that the exact comparison below sees only what the slide
    // causes.
    vibrations.clear();
    const uint64_t gateSounds = SoundManager::instance->asGate->playCount();
    swipe("Up");
    EXPECT_EQ(animalCell().z, 7) << "through the gate";
    EXPECT_TRUE(open(g));
    EXPECT_EQ(state(g), c.animation);
    EXPECT_EQ(vibrations, std::vector<int64_t>{BlockCount::kOpeningVibrationMs});
    EXPECT_EQ(SoundManager::instance->asGate->playCount(), gateSounds + 1);
    EXPECT_FALSE(animal().activeBuff) << "the power-up is used up";
  }
}

TEST_F(GateTest, OneGateForEachPickupAndAnOpenGateStaysOpen) {
  start();
  pickup(3);
  // The first gate uses up the one power-up, so the animal passes cell 4 and stops at 5, one short
  // of the second gate.
  BlockCount& first = gate(4);
  BlockCount& second = gate(6);
  run(0.1f);
  swipe("Up");
  EXPECT_TRUE(open(first));
  EXPECT_FALSE(open(second));
  EXPECT_EQ(animalCell().z, 5) << "the second gate stops the animal";

  // Switches the power-up state without a pickup. A closed gate then keeps bxCol on and drops
  // otherBoxCollider, which returns when the state is cleared.
  animal().ActiveBuffGate(true);
  run(0.2f);
  EXPECT_FALSE(first.bxCol->enabled());
  EXPECT_FALSE(first.otherBoxCollider->enabled()) << "the open gate switches its colliders no more";
  EXPECT_TRUE(second.bxCol->enabled()) << "the closed one can be opened now";
  EXPECT_FALSE(second.otherBoxCollider->enabled());
  animal().ActiveBuffGate(false);
  run(0.1f);
  EXPECT_TRUE(second.otherBoxCollider->enabled());
  first.CollisionBlock(true);
  EXPECT_EQ(state(first), "BlockGateA") << "entering an open gate's sensors does nothing";
}

// The power-up is held or not: a second carrot taken while holding one is lost, so two carrots
// in a row still open only one gate (the level tool counts them the same way).
TEST_F(GateTest, ASecondCarrotTakenWhileHoldingOneOpensNoSecondGate) {
  start();
  pickup(3);
  pickup(4);
  // The gate on 5 takes the only power-up held, so the slide ends at 6, before the gate on 7.
  BlockCount& first = gate(5);
  BlockCount& second = gate(7);
  run(0.1f);
  swipe("Up");
  EXPECT_TRUE(open(first));
  EXPECT_FALSE(open(second));
  EXPECT_EQ(animalCell().z, 6) << "the second gate stops the animal";
  EXPECT_FALSE(animal().activeBuff);
}

}  // namespace
}  // namespace barn
