/*
 * Runs a saw along point markers frame by frame and checks its route, speed, stops, pausing and
 * switching on and off. makeSaw builds a fresh scene on each call and points handler and saw at
 * the new objects, so a test that calls it in a loop must not keep references from the round
 * before. The saw's path is set up on the first frame, which is why tests that measure movement
 * run one frame first. The last test puts a saw into a real level to check that it kills.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "mechanics/SawBehaviour.h"
#include "mechanics/SawHandler.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetStore.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "support/HeadlessGame.h"
#include "support/PathStops.h"

namespace barn {
namespace {

constexpr float kFrame = 0.02f;

// The game's saw template on a path of point markers, in a scene with the save component and
// a level manager (for hard mode and pause).
class SawTest : public ::testing::Test {
 protected:
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "saw"); }
  void TearDown() override { removeDataFolder(dataDir); }

  // A saw starting at `start` with markers at `points`; `configure` runs before the first frame.
  SawBehaviour& makeSaw(Vector3 start, const std::vector<Vector3>& points, int difficulty = 0,
                        const std::function<void(SawHandler&, SawBehaviour&)>& configure = {}) {
    auto scene = std::make_unique<Scene>(engine, "Saws");
    scene->createObject("Save").addComponent<JsonLoad>();
    SceneObject& managerObject = scene->createObject("GameManager");
    // The manager stays off until the difficulty is stored. JsonLoad::instance is used once the
    // scene is active, so the order is: activate the scene, write dificuty, then switch the
    // manager on with that value in place.
    managerObject.setActive(false);
    managerObject.addComponent<GameManager>();
    engine.setActiveScene(std::move(scene));
    JsonLoad::instance->valores.dificuty = difficulty;
    managerObject.setActive(true);
    // Built under an inactive holder, so that the path is whole when the saw is made.
    SceneObject& holder = engine.activeScene().createObject("Devices");
    holder.setActive(false);
    auto& sawTemplate = engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/Saw.json");
    SceneObject& root = instantiate(sawTemplate, &holder);
    // The first child is the saw itself and carries SawBehaviour, while SawHandler sits on the
    // root. Markers are added as further children after it, in travel order.
    root.child(0)->transform().setPosition(start);
    for (size_t i = 0; i < points.size(); ++i)
      root.createChild("Point " + std::to_string(i)).transform().setPosition(points[i]);
    handler = root.getComponent<SawHandler>();
    saw = root.child(0)->getComponent<SawBehaviour>();
    holder.setActive(true);
    // Runs after the objects are activated but before any frame, so a test can change fields or
    // call the handler ahead of the first-frame setup.
    if (configure) configure(*handler, *saw);
    return *saw;
  }
  Vector3 position() { return saw->transform().position(); }
  // Runs frames until the saw stands on `target` (at most `seconds`); the time it took.
  float runUntilAt(Vector3 target, float seconds = 10) {
    float t = 0;
    while (t < seconds && !samePosition(position(), target)) {
      engine.frame(kFrame);
      t += kFrame;
    }
    return t;
  }
  // The points the saw stops at, in order, over `seconds`.
  std::vector<Vector3> stops(float seconds) { return restingPoints(engine, saw->object(), seconds, kFrame); }

  Engine engine;
  std::filesystem::path dataDir;
  SawHandler* handler = nullptr;
  SawBehaviour* saw = nullptr;
};

const Vector3 S{0, 0.5f, 0}, A{3, 0.5f, 0}, B{3, 0.5f, 3}, C{0, 0.5f, 3};

TEST_F(SawTest, TravelsItsPathAsAClosedLoopOrShuttlesBetweenTwoPoints) {
  struct Case {
    std::vector<Vector3> markers;
    std::vector<Vector3> expectedStops;
  };
  // The path holds the start as well as the markers: three markers make four points and the loop
  // closes through S, one marker makes two and the saw goes back and forth. 14 s leave room for
  // more stops than listed, so only the beginning is compared.
  for (const Case& c : {Case{{A, B, C}, {A, B, C, S, A, B}}, Case{{A}, {A, S, A, S}}}) {
    makeSaw(S, c.markers);
    std::vector<Vector3> seen = stops(14);
    EXPECT_EQ(handler->positionsList.size(), c.markers.size() + 1);
    EXPECT_TRUE(beginsWithStops(seen, c.expectedStops)) << "markers " << c.markers.size();
  }
}

// Round the loop S -> A -> B -> C -> S and on: at each point the saw stands still for exactly one
// frame (the one on which it takes its next target), and nowhere else.
TEST_F(SawTest, StandsStillForOneFrameAtEachPointOfTheLoop) {
  makeSaw(S, {A, B, C});
  engine.frame(kFrame);  // the first frame sets the path up
  struct Still {
    Vector3 at;
    int frames;
  };
  std::vector<Still> stills;
  Vector3 last = position();
  for (int frame = 0; frame < 700; ++frame) {
    engine.frame(kFrame);
    const Vector3 now = position();
    // The frame that arrives at A still moves the saw and does not count; the next one adds {A,
    // 1}. A second still frame there would raise the count to 2, and a halt between points would
    // add an entry that matches no corner.
    if (samePosition(now, last)) {
      if (!stills.empty() && samePosition(stills.back().at, now))
        ++stills.back().frames;
      else
        stills.push_back({now, 1});
    }
    last = now;
  }
  const std::vector<Vector3> loop = {A, B, C, S};
  // At least five stops are needed, so that the saw has passed S and come to A again. The index
  // wraps there: stop 4 is compared with loop[0].
  ASSERT_GT(stills.size(), loop.size()) << "once round and on";
  for (size_t i = 0; i < stills.size(); ++i) {
    SCOPED_TRACE("stop " + std::to_string(i));
    EXPECT_TRUE(samePosition(stills[i].at, loop[i % loop.size()]));
    EXPECT_EQ(stills[i].frames, 1);
  }
}

TEST_F(SawTest, SpeedIsOneAndAHalfUnitsPerSpeedStepFasterInHardMode) {
  struct Case {
    int difficulty;
    float unitsPerSecond;
  };
  for (Case c : {Case{0, 3.0f}, Case{1, 4.5f}}) {
    // The marker is 30 units away so that no turn falls into the measured second. Speed 2 gives 2
    // * 1.5 = 3 units, and hard mode multiplies that by hardSpeedMutiplie: 3 * 1.5 = 4.5.
    makeSaw(S, {Vector3{30, 0.5f, 0}}, c.difficulty, [](SawHandler&, SawBehaviour& s) {
      s.speed = 2;
      s.hardSpeedMutiplie = 1.5f;
    });
    engine.frame(kFrame);  // the first frame sets the path up
    const float from = position().x;
    for (int i = 0; i < 50; ++i) engine.frame(kFrame);
    EXPECT_NEAR(position().x - from, c.unitsPerSecond * 50 * kFrame, 1e-3f) << "difficulty " << c.difficulty;
  }
}

TEST_F(SawTest, PauseFreezesTheSawMidSegmentAndResumesTowardsTheSameTarget) {
  makeSaw(S, {A, B});
  for (int i = 0; i < 20; ++i) engine.frame(kFrame);
  // Taken 0.4 s in, on the way from S to A. One frame after the pause the saw must already be
  // further along x, still bound for A.
  const Vector3 paused = position();
  GameManager::instance->pauseGame = true;
  for (int i = 0; i < 30; ++i) engine.frame(kFrame);
  EXPECT_TRUE(samePosition(position(), paused));
  GameManager::instance->pauseGame = false;
  engine.frame(kFrame);
  EXPECT_GT(position().x, paused.x);
  EXPECT_TRUE(samePosition(saw->nextPosition, A));
}

TEST_F(SawTest, SwitchingOffHaltsInPlaceAndTheBladeFollowsOnlyRealChanges) {
  // Writing the field directly holds the saw but leaves the animator's flag on, unlike a SetActive
  // call made before the first frame, which the next test covers.
  makeSaw(S, {A}, 0, [](SawHandler&, SawBehaviour& s) { s.active = false; });
  for (int i = 0; i < 10; ++i) engine.frame(kFrame);
  EXPECT_TRUE(samePosition(position(), S)) << "switched off in the scene: the saw waits";
  Animator* animator = saw->myAnimator.get();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->getBool("active")) << "its blade spins from the first frame all the same";

  handler->SetActive(true);
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_GT(position().x, S.x);
  // The flag is turned off without the handler knowing. If SetActive passed on a repeated true, it
  // would come back on.
  animator->setBool("active", false);
  handler->SetActive(true);
  EXPECT_FALSE(animator->getBool("active")) << "an unchanged value sets nothing";
  handler->SetActive(false);
  const Vector3 halted = position();
  for (int i = 0; i < 10; ++i) engine.frame(kFrame);
  EXPECT_TRUE(samePosition(position(), halted));
  EXPECT_FALSE(animator->getBool("active"));
}

TEST_F(SawTest, ABindingBeforeTheFirstFrameIsKeptAndAppliedThen) {
  makeSaw(S, {A}, 0, [](SawHandler& h, SawBehaviour& s) {
    // Set to true first, so that the call below is a real change. It must survive the first-frame
    // setup and reach both the saw and its blade.
    s.active = true;
    h.SetActive(false);
  });
  for (int i = 0; i < 10; ++i) engine.frame(kFrame);
  EXPECT_TRUE(samePosition(position(), S));
  EXPECT_FALSE(saw->active);
  EXPECT_FALSE(saw->myAnimator->getBool("active"));
}

TEST_F(SawTest, APathWithoutAMarkerIsReportedAndTheSawStandsStill) {
  makeSaw(S, {A});
  // Checked before the path without markers is built, because the global log would hold that
  // report afterwards.
  EXPECT_FALSE(Log::global().contains("the saw path has no point marker"));
  makeSaw(S, {});
  EXPECT_TRUE(
      Log::global().contains("object \"Devices/Saw Path\", component SawHandler: the saw path has no point "
                             "marker"))
      << "reported when the saw is made";
  for (int i = 0; i < 20; ++i) engine.frame(kFrame);
  EXPECT_TRUE(samePosition(position(), S));
}

// A saw running through the resting animal of a real level kills it.
TEST_F(SawTest, RunningIntoTheAnimalKillsIt) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  const Vector3 animal = engine.find("Player")->transform().position();
  SceneObject& holder = engine.activeScene().createObject("Devices");
  holder.setActive(false);
  SceneObject& root =
      instantiate(engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/Saw.json"), &holder);
  // The path runs along x from two units on one side of the animal to two on the other, at its own
  // height, so the saw has to cross it.
  root.child(0)->transform().setPosition(animal + Vector3{-2, 0, 0});
  root.createChild("Point").transform().setPosition(animal + Vector3{2, 0, 0});
  holder.setActive(true);
  ASSERT_FALSE(GameManager::instance->dead);
  for (int i = 0; i < 100 && !GameManager::instance->dead; ++i) engine.frame(kFrame);
  EXPECT_TRUE(GameManager::instance->dead);
}

}  // namespace
}  // namespace barn
