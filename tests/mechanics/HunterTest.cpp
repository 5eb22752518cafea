/*
 * Steps a hunter through engine frames and checks when it wakes, which point it heads for next and
 * how its trail of recorded points is kept. makeHunter builds a small scene around one hunter and
 * its controller; the tests then feed stops through the controller, move the player object by hand
 * and advance time with run or reaches. The last test uses a real level instead, where the
 * animal's own wall stop feeds the trail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/SOSoundManager.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/FatherBoresHunter.h"
#include "persistence/JsonLoad.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/HunterPack.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 0.02f;

// The game's hunter template with its controller, in a scene with the level manager and an
// object named "Player" that the test moves by hand.
class HunterTest : public ::testing::Test {
 protected:
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "hunter"); }
  void TearDown() override { removeDataFolder(dataDir); }

  // One hunter standing at `start` with a scene route through `route` (the first point is where
  // it stands); `configure` runs before the hunter is made.
  BoresHunter& makeHunter(Vector3 start, const std::vector<Vector3>& route,
                          const std::function<void(BoresHunter&)>& configure = {}) {
    auto scene = std::make_unique<Scene>(engine, "Hunters");
    scene->createObject("Save").addComponent<JsonLoad>();
    scene->createObject("GameManager").addComponent<GameManager>();
    animal = &scene->createObject("Player");
    animal->transform().setPosition({9, 0.5f, 9});
    SceneObject& pack = scene->createObject("Hunters");
    // The pack stays inactive until its route, settings and controller list are filled in and the
    // scene is the active one, so that its components start with complete data. Activated earlier,
    // they could run before begPos and boresHunter are set.
    pack.setActive(false);
    controller = &pack.addComponent<FatherBoresHunter>();
    controller->timeActiveBoris = 1;
    std::vector<Ref<SceneObject>> points;
    for (size_t i = 0; i < route.size(); ++i) {
      SceneObject& point = pack.createChild("Route " + std::to_string(i));
      point.transform().setPosition(route[i]);
      points.emplace_back(&point);
    }
    SceneObject& copy =
        instantiate(engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/Hunter.json"), &pack);
    copy.transform().setPosition(start);
    hunter = copy.getComponent<BoresHunter>();
    hunter->begPos = points;
    if (configure) configure(*hunter);
    controller->boresHunter = {Ref<BoresHunter>(hunter)};
    engine.setActiveScene(std::move(scene));
    pack.setActive(true);
    return *hunter;
  }
  Vector3 position() { return hunter->transform().position(); }
  void run(float seconds) {
    // The margin absorbs float rounding: run(0.1f) gives five frames, where a sum landing just
    // under 0.1 would otherwise add a sixth.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  // Frames until the hunter stands on `target` (x and z), at most `seconds`.
  bool reaches(Vector3 target, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      engine.frame(kFrame);
      // Height is left out because trail points have y 0 while the hunter stands at 0.5. The frame
      // runs before the check, so even a hunter already on the target is stepped once.
      if (std::abs(position().x - target.x) < 1e-4f && std::abs(position().z - target.z) < 1e-4f) return true;
    }
    return false;
  }

  Engine engine;
  std::filesystem::path dataDir;
  SceneObject* animal = nullptr;
  FatherBoresHunter* controller = nullptr;
  BoresHunter* hunter = nullptr;
};

const Vector3 A{0, 0.5f, 0}, B{3, 0.5f, 0};

TEST_F(HunterTest, OnItsFirstFrameTheHunterTakesTheNextRoutePointAndWalksThereOnceWoken) {
  makeHunter(A, {A, B});
  engine.frame(kFrame);
  // The target is chosen even while asleep. The route's first point is where the hunter stands, so
  // the second one, B, comes next.
  EXPECT_TRUE(samePosition(hunter->nextPosBores, B));
  run(1);
  EXPECT_TRUE(samePosition(position(), A)) << "asleep";
  hunter->active = true;
  EXPECT_TRUE(reaches(B, 3));
}

TEST_F(HunterTest, TrailPointsAreSnappedHalvesToEven) {
  struct Case {
    Vector3 stop;
    Vector3 recorded;
  };
  makeHunter(A, {A});
  // No frame is run: recording and counting happen inside the call. 3.5 gives 4 but 2.5 gives 2,
  // and -0.5 gives 0, where rounding halves away from zero would give 3 and -1. Height is dropped
  // to 0.
  for (Case c : {Case{{3.5f, 0.5f, 2.4f}, {4, 0, 2}}, Case{{2.5f, 0.5f, 2.6f}, {2, 0, 3}},
                 Case{{-0.5f, 0.5f, 1.5f}, {0, 0, 2}}}) {
    controller->AddPosBoresList(c.stop);
    ASSERT_FALSE(hunter->listPosTrans.empty());
    EXPECT_TRUE(samePosition(hunter->listPosTrans.back(), c.recorded))
        << c.stop.x << "," << c.stop.z << " -> " << hunter->listPosTrans.back().x << ","
        << hunter->listPosTrans.back().z;
  }
  EXPECT_EQ(hunter->intActive, 3);
}

TEST_F(HunterTest, TheCountWakesAHunterExactlyOnceItReachesIt) {
  makeHunter(A, {A}, [](BoresHunter& h) { h.numberMove = 3; });
  engine.frame(kFrame);
  controller->AddPosBoresList({1, 0.5f, 0});
  controller->AddPosBoresList({2, 0.5f, 0});
  EXPECT_FALSE(hunter->active);
  controller->AddPosBoresList({3, 0.5f, 0});
  EXPECT_TRUE(hunter->active);
  EXPECT_TRUE(hunter->myRB->isKinematic()) << "a wake by count keeps the body kinematic";
  // Put back to sleep by hand with the count at 3. The next point makes it 4, which no longer
  // equals numberMove, so the hunter stays asleep; a check for "at least 3" would wake it again.
  hunter->active = false;
  controller->AddPosBoresList({4, 0.5f, 0});
  EXPECT_FALSE(hunter->active) << "a fourth point triggers nothing";
}

TEST_F(HunterTest, WithoutRecordingItWalksItsRouteThenChasesTheAnimalAtEachArrival) {
  makeHunter(A, {A, B}, [](BoresHunter& h) {
    h.activeAdd = false;
    h.active = true;
  });
  controller->AddPosBoresList({5, 0.5f, 5});
  EXPECT_EQ(hunter->intActive, 0);
  ASSERT_TRUE(reaches(B, 3));
  const Vector3 animalThen{3, 0.5f, 4};
  // The hunter takes its new target on a frame after the arrival, so the animal is moved here
  // first and five frames follow. Moving it away afterwards must not change the target, since the
  // hunter holds a position and does not track the object.
  animal->transform().setPosition(animalThen);
  run(0.1f);
  animal->transform().setPosition({8, 0.5f, 8});
  EXPECT_TRUE(reaches(animalThen, 4)) << "where the animal stood when the hunter arrived";
  EXPECT_TRUE(reaches(Vector3{8, 0.5f, 8}, 6)) << "then where it is at the next arrival";
}

// The trail recorded before it moves: it walks the snapped points in order, and with the trail
// used up heads for the animal where it stands then.
TEST_F(HunterTest, ItRetracesTheRecordedPointsInOrderThenHeadsForTheAnimal) {
  makeHunter(A, {A}, [](BoresHunter& h) { h.active = true; });
  // These snap to (3, 0) and (3, 3), the stops expected below, before the hunter turns to the
  // animal at (6, 3).
  controller->AddPosBoresList({3.4f, 0.5f, 0.2f});
  controller->AddPosBoresList({2.6f, 0.5f, 3.4f});
  animal->transform().setPosition({6, 0.5f, 3});
  EXPECT_TRUE(reaches(Vector3{3, 0.5f, 0}, 3));
  EXPECT_TRUE(reaches(Vector3{3, 0.5f, 3}, 3));
  EXPECT_TRUE(reaches(Vector3{6, 0.5f, 3}, 3)) << "then the animal";
}

TEST_F(HunterTest, PauseHoldsTheHunterButItsQueueStillAdvances) {
  makeHunter(A, {A, B}, [](BoresHunter& h) { h.active = true; });
  engine.frame(kFrame);
  run(0.3f);
  GameManager::instance->pauseGame = true;
  // Fifty paused frames must leave it exactly here, and its target must outlast the pause for it
  // to get to B afterwards.
  const Vector3 held = position();
  run(1);
  EXPECT_TRUE(samePosition(position(), held));
  GameManager::instance->pauseGame = false;
  EXPECT_TRUE(reaches(B, 3));
}

TEST_F(HunterTest, AnEmptyQueueDoesNothingAndTheHunterKeepsItsFacing) {
  makeHunter(A, {A}, [](BoresHunter& h) { h.active = true; });
  hunter->transform().setRotation(Quaternion::euler(0, 90, 0));
  engine.frame(kFrame);
  hunter->RemovePosPortal(hunter->listPosTrans.empty() ? A : hunter->listPosTrans.front());
  hunter->RemovePosPortal(A);
  hunter->listPosTrans.clear();
  // A target equal to its own position gives a direction of zero length. Facing +X, its forward x
  // is 1; falling back to +Z would make that 0.
  hunter->nextPosBores = position();
  const Vector3 facing = hunter->transform().forward();
  run(0.5f);
  EXPECT_TRUE(samePosition(position(), A));
  EXPECT_NEAR(hunter->transform().forward().x, facing.x, 1e-4f) << "no flick to +Z";
}

TEST_F(HunterTest, RemovingAPortalPointTakesOnlyAMatchingFirstEntry) {
  makeHunter(A, {A});
  hunter->listPosTrans = {Vector3{2, 0, 3}, Vector3{5, 0, 5}};
  // (2.4, 2.6) snaps to (2, 3) and matches the first entry, which goes. The same cell asked for
  // again meets (5, 5) at the front and removes nothing.
  hunter->RemovePosPortal({2.4f, 0.5f, 2.6f});
  ASSERT_EQ(hunter->listPosTrans.size(), 1u);
  hunter->RemovePosPortal({2, 0.5f, 3});
  EXPECT_EQ(hunter->listPosTrans.size(), 1u) << "the new first entry does not match";
}

// On a real level: the animal's first wall stop sounds the howl, the hunters start
// timeActiveBoris later and their bodies are pushed by physics 0.5 s after that; every wall
// stop is recorded.
TEST_F(HunterTest, TheFirstWallStopOfARealLevelWakesTheHunters) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  ScriptedPlayer player;
  engine.setInputSource(&player);
  BoresHunter& wolfHunter = addHunterPack(engine, {7, 0.5f, 11}, 0.6f);
  run(1.0f);  // the loading screen lifts
  PlayerControl& pig = *engine.find("Player")->getComponent<PlayerControl>();
  EXPECT_FALSE(pig.firstChock);
  AudioSource& howl = *SoundManager::instance->asWolfHowl;
  uint64_t howls = howl.playCount();
  player.keys.push_back("Right");
  // activeCollision may still be set from the animal's rest before the slide, so the first 0.2 s
  // do not count as the wall stop.
  for (float t = 0; t < 2 && !(pig.activeCollision && t > 0.2f); t += kFrame) engine.frame(kFrame);
  ASSERT_TRUE(pig.activeCollision);
  EXPECT_TRUE(pig.firstChock);
  ASSERT_EQ(wolfHunter.listPosTrans.size(), 1u);
  EXPECT_TRUE(samePosition(wolfHunter.listPosTrans.back(), Vector3{7, 0, 2})) << "the snapped resting point";
  EXPECT_FALSE(wolfHunter.active);
  EXPECT_EQ(howl.playCount(), howls + 1) << "the wolves howl as they wake";
  EXPECT_EQ(howl.clip, SoundManager::instance->mySoSound->acWolfHowl);
  // Two frames either side of each moment: awake at timeActiveBoris (0.6 s), pushed by physics
  // from 0.5 s after that.
  struct Moment {
    float sinceStop;
    bool awake;
    bool kinematic;
  };
  float since = 0;
  for (Moment m : {Moment{0.56f, false, true}, Moment{0.64f, true, true}, Moment{1.06f, true, true},
                   Moment{1.14f, true, false}}) {
    SCOPED_TRACE(m.sinceStop);
    // Only the difference is run, since frames add up: 28 frames to 0.56 s, then 4, 21 and 4 more.
    // The wake falls at 0.6 s and the body stops being kinematic at 0.6 + 0.5 = 1.1 s.
    run(m.sinceStop - since);
    since = m.sinceStop;
    EXPECT_EQ(wolfHunter.active, m.awake);
    EXPECT_EQ(wolfHunter.myRB->isKinematic(), m.kinematic);
  }
}

}  // namespace
}  // namespace barn
