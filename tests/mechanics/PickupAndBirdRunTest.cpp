/*
 * Runs a real level headless, frame by frame, to check what happens when the sliding animal
 * crosses a pickup or a bird's trigger volume. The fixture loads the level, lets it settle and
 * records the animal's start position. The tests then place volumes relative to that cell, queue
 * key presses and step the engine until the animal rests. Results are read from sound play counts,
 * animator states and public flags, so a baseline count is taken before the swipe it measures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BirdEvents.h"
#include "mechanics/Collectables.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

// Level 1A played with the arrow keys, with pickups and birds placed by hand on the animal's
// way: the first swipe up slides it four cells up the start column to a wall.
class PickupAndBirdRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "pickups");
    engine.setInputSource(&keys);
    flight.duration = 0.2f;
    // The flight stays the current state once played, so a flight is never missed.
    birdController.states = {AnimatorState{"Idle"}, AnimatorState{"birdAtivado", &flight}};
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A", &error)) << error;
    run(1.0f);  // the loading screen lifts
    // pig() dereferences this instance, so a level that brings no animal must stop the test here.
    ASSERT_TRUE(PlayerControl::instance);
    start = pig().transform().position();
  }
  void TearDown() override { removeDataFolder(dataDir); }

  PlayerControl& pig() { return *PlayerControl::instance; }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Swipes with a key and waits until the animal rests against a wall again.
  void swipe(const std::string& key) {
    keys.keys.push_back(key);
    engine.frame(1.0f / 60);
    for (float t = 0; t < 4; t += 1.0f / 60) {
      engine.frame(1.0f / 60);
      // The resting flags can still hold from before the swipe in its first frames, so they count
      // only after 0.1 s. Without that wait the helper could return before the animal has moved.
      if (pig().activeCollision && !pig().inMove && t > 0.1f) return;
    }
    ADD_FAILURE() << "the animal did not come to rest after " << key;
  }
  // A trigger volume covering one cell of the grid.
  SceneObject& cellVolume(const std::string& name, Vector3 cell, const std::string& tag = "Untagged") {
    SceneObject& object = engine.activeScene().createObject(name);
    object.setTag(tag);
    // The height of the cell is dropped and the box is raised by 0.5 instead, so the volume spans
    // y 0 to 1 whatever the animal's own height. At 0.6 wide it leaves 0.2 free on both sides of a
    // one-unit cell and stays clear of the neighbours.
    object.transform().setPosition(Vector3{cell.x, 0, cell.z});
    auto& box = object.addComponent<BoxCollider>();
    box.setSize(Vector3{0.6f, 1, 0.6f});
    box.setCenter(Vector3{0, 0.5f, 0});
    box.setTrigger(true);
    return object;
  }
  BirdEvents& bird(const std::string& name, Vector3 cell) {
    SceneObject& object = cellVolume(name, cell);
    auto& animator = object.addComponent<Animator>();
    // The birds share one controller, but each gets its own Animator, so their current states can
    // be compared separately.
    animator.setController(&birdController);
    auto& events = object.addComponent<BirdEvents>();
    events.myAnimator = &animator;
    return events;
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer keys;
  AnimationClip flight;
  AnimatorController birdController;
  Vector3 start;
};

TEST_F(PickupAndBirdRunTest, APickupOnTheWayHidesAndTheAnimalTakesItsPowerUp) {
  // Two cells up is the middle of the four-cell slide, so the animal passes through the pickup and
  // does not stop on it.
  SceneObject& pickup = cellVolume("Power Up", start + Vector3{0, 0, 2}, "Colectable");
  pickup.addComponent<Collectables>();
  ASSERT_FALSE(pig().activeBuff);
  uint64_t coinSounds = SoundManager::instance->asColectable->playCount();
  swipe("Up");
  EXPECT_EQ(SoundManager::instance->asColectable->playCount(), coinSounds + 1) << "the pickup's sound";
  ASSERT_GT(pig().transform().position().z, start.z + 3) << "the swipe took the animal past the pickup";
  EXPECT_FALSE(pickup.activeSelf()) << "the pickup hides when the animal enters it";
  EXPECT_TRUE(pig().activeBuff) << "and the animal's own trigger handling still gives the power-up";
}

TEST_F(PickupAndBirdRunTest, ABirdFliesOnceWhenTheAnimalRestsInItsVolumeAndAgainAfterAReturn) {
  // Where the first swipe ends, found by making it once.
  swipe("Up");
  // This is a copy, so it stays usable after the reload below, which puts the animal back at its
  // start for the measured swipe.
  const Vector3 rest = pig().transform().position();
  ASSERT_GE(rest.z - start.z, 3.0f);
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A", &error)) << error;
  run(1.0f);

  BirdEvents& passed = bird("Bird On The Way", start + Vector3{0, 0, 2});
  BirdEvents& waiting = bird("Bird At The Wall", Vector3{std::round(rest.x), 0, std::round(rest.z)});
  AudioSource& birdSound = *SoundManager::instance->asBirdUp;
  uint64_t birdSounds = birdSound.playCount();
  swipe("Up");
  // Both birds are heard through this one source, so an extra flight by the bird on the way would
  // raise the count by two.
  EXPECT_EQ(birdSound.playCount(), birdSounds + 1) << "one bird flew: one bird sound";
  EXPECT_EQ(passed.myAnimator->currentState(), "Idle")
      << "a bird does not fly while the animal slides through";
  EXPECT_TRUE(passed.blCollisionPlayer);
  EXPECT_EQ(waiting.myAnimator->currentState(), "birdAtivado") << "the animal came to rest in its volume";
  EXPECT_FALSE(waiting.blCollisionPlayer);

  // The flight would otherwise stay the current state, and a second flight could not be told from
  // the first.
  waiting.myAnimator->play("Idle");
  run(1.0f);
  EXPECT_EQ(waiting.myAnimator->currentState(), "Idle") << "it flies only once while the animal stays";

  swipe("Down");
  EXPECT_TRUE(waiting.blCollisionPlayer) << "the animal left: the bird is armed again";
  EXPECT_EQ(waiting.myAnimator->currentState(), "Idle");
  swipe("Up");
  EXPECT_EQ(waiting.myAnimator->currentState(), "birdAtivado") << "back again: it flies again";
  // By now the animal has slid through this bird's cell three times: up, down and up again.
  EXPECT_EQ(passed.myAnimator->currentState(), "Idle") << "nor on the way back and forth";
}

}  // namespace
}  // namespace barn
