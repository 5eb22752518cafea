/*
 * Drives a cannon, its blades and a reflector through a headless engine, one fixed step at a time,
 * and checks what they do and when. The fixture builds a small scene for each test, places
 * templates in it and offers helpers that step the engine until a time has passed or a blade has
 * stopped. The tests mostly share one path: a shot starts on the first frame, a blade leaves the
 * muzzle 0.5 s later, touches something, and then either explodes back into the pool or is sent
 * back. Timings depend on the values the cannon helper sets, so changing those shifts nearly every
 * wait in the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/CannonAttack.h"
#include "mechanics/RelectCannon.h"
#include "mechanics/SawProjectCannok.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

// Seconds per simulated step. State can only be observed between steps, so the timing tolerances
// below are written as one or two of these.
constexpr float kFrame = 0.02f;

// The game's cannon, blade and reflector templates on an empty stretch of level, with the save
// component and a level manager; walls are the game's wall tiles.
class CannonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "cannon");
    auto scene = std::make_unique<Scene>(engine, "Cannons");
    scene->createObject("Save").addComponent<JsonLoad>();
    scene->createObject("GameManager").addComponent<GameManager>();
    engine.setActiveScene(std::move(scene));
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // Builds the copy under an inactive holder, so position, heading and the configure callback are
  // all applied before the copy becomes active. Switching the holder on earlier would let
  // components run with the template's values. Every call makes its own holder, and the copy stays
  // its child.
  SceneObject& place(const std::string& templatePath, Vector3 at, float heading = 0,
                     const std::function<void(SceneObject&)>& configure = {}) {
    SceneObject& holder = engine.activeScene().createObject("Holder");
    holder.setActive(false);
    SceneObject& copy = instantiate(engine.system<AssetStore>()->get<ObjectTemplate>(templatePath), &holder);
    copy.transform().setPosition(at);
    copy.transform().setRotation(Quaternion::euler(0, heading, 0));
    if (configure) configure(copy);
    holder.setActive(true);
    return copy;
  }
  // The direction is given twice: as the object's heading and as the component's own field, and
  // the two must agree. The caller's configure runs last, so it can override the values set here.
  CannonAttack& cannon(Vector3 at, CannonAttack::Direction direction, int blades = 1,
                       const std::function<void(CannonAttack&)>& configure = {}) {
    SceneObject& copy =
        place("templates/devices/Cannon.json", at, CannonAttack::headingOf(direction), [&](SceneObject& c) {
          CannonAttack& attack = *c.getComponent<CannonAttack>();
          attack.direction = direction;
          attack.numberSaw = static_cast<uint8_t>(blades);
          // A shot takes 0.5 s from its start to the launch, which is why the tests run about 0.52
          // s before they expect a blade.
          attack.fireRate = 0.5f;
          // Units per second: in 0.5 s a blade covers 2 units.
          attack.speedBomb = 4;
          if (configure) configure(attack);
        });
    return *copy.getComponent<CannonAttack>();
  }
  void wall(Vector3 at) { place("templates/tiles/Wall.json", at); }
  void run(float seconds) {
    // The small slack absorbs the rounding of repeated float additions, which could otherwise add
    // a frame. A time between two steps rounds up: 0.52 gives 26 frames, 0.55 gives 28.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  // The bounds-checked at() throws when the pool has no such blade, so a cannon made with 0 blades
  // must not be asked for one.
  SawProjectCannok& blade(CannonAttack& c, size_t i = 0) {
    return *c.sawList.at(i)->getComponent<SawProjectCannok>();
  }
  bool showing(CannonAttack& c, size_t i = 0) { return c.sawList.at(i)->activeSelf(); }
  // Whether the visible blade is turned to `heading` about the vertical.
  static bool turnedTo(SawProjectCannok& saw, float heading) {
    // Compares directions instead of angles, so headings a full turn apart, such as -90 and 270,
    // count as equal.
    const Vector3 facing = saw.childSaw->transform().forward();
    const Vector3 wanted = Quaternion::euler(0, heading, 0) * Vector3::forward();
    return Vector3::distance(facing, wanted) < 1e-3f;
  }
  // Works for a cannon, a reflector or a blade alike, provided the component's object also has an
  // Animator.
  std::string state(Component& c) { return c.getComponent<Animator>()->currentState(); }
  // Frames until the blade stops (a contact), at most three seconds.
  void runUntilStopped(SawProjectCannok& saw) {
    // Despite its name, block is true while the blade flies and false once it has touched
    // something. A blade that has already stopped costs no frame, so the caller must make sure it
    // is in flight first.
    for (float t = 0; saw.block && t < 3; t += kFrame) engine.frame(kFrame);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on after it.
    ASSERT_FALSE(saw.block) << "the blade never stopped";
  }

  Engine engine;
  std::filesystem::path dataDir;
};

TEST_F(CannonTest, ThePoolIsMadeOnceAndHidden) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::north, 3);
  engine.frame(kFrame);
  ASSERT_EQ(attack.sawList.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(showing(attack, i) && i > 0);
    // North is +z, so the launch direction is x 0, z 1.
    EXPECT_EQ(blade(attack, i).posOrigz, 1);
    EXPECT_EQ(blade(attack, i).posOrigx, 0);
    EXPECT_FLOAT_EQ(blade(attack, i).myPersisteRotation, -90);
  }
  // The addresses are kept to show, after 6 s of running, that the pool still holds the very same
  // objects.
  std::vector<SceneObject*> made;
  for (auto& b : attack.sawList) made.push_back(b.get());
  run(6);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(attack.sawList[i].get(), made[i]) << "blades are never made again";
  // Blades are children of the cannon, so an extra one would show up here even if the list had not
  // grown.
  EXPECT_EQ(attack.object().childCount(), 1u + 3u) << "the barrel and the three blades";
}

TEST_F(CannonTest, ABladeAgainstAWallExplodesAndTheCannonShootsAgain) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  wall({4, 0, 0});
  engine.frame(kFrame);
  // The flag reads the other way round from its name: true means ready to shoot, false means a
  // shot has begun and nothing has re-armed the cannon yet.
  EXPECT_FALSE(attack.desabledFireRate) << "the first running step starts a shot";
  EXPECT_EQ(state(attack), "CanhaoAtirando");
  run(0.5f);
  ASSERT_TRUE(showing(attack));
  EXPECT_NEAR(attack.sawList[0]->transform().position().x, 0.9f, 0.1f) << "launched at the muzzle";
  runUntilStopped(blade(attack));
  EXPECT_EQ(state(blade(attack)), "DestroiSerra");
  // The blade stops short of the wall's centre at 4 because the colliders touch first. From the
  // muzzle at 0.9 that is about 2.35 units, or 0.6 s at speed 4.
  EXPECT_NEAR(attack.sawList[0]->transform().position().x, 3.25f, 0.15f);
  // Two frames beyond the animation time leave room for the return to the pool and the start of
  // the next shot.
  run(blade(attack).timeDestroiAnim + 0.04f);
  EXPECT_FALSE(showing(attack)) << "back in the pool";
  EXPECT_FALSE(attack.desabledFireRate) << "ready again, and the next shot has started";
  run(0.5f);
  EXPECT_TRUE(showing(attack)) << "the next blade flies from the muzzle";
  EXPECT_EQ(blade(attack).posNextx, 1);
}

// With the game's sound manager present: the launches, a reflector's catch and a break each play
// their sound, when they happen.
TEST_F(CannonTest, LaunchCatchAndBreakPlayTheirSounds) {
  place("templates/level/SoundManager.json", {0, 0, 0});
  ASSERT_TRUE(SoundManager::instance);
  SoundManager& sound = *SoundManager::instance;
  CannonAttack& towardsReflector = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  place("templates/devices/ReflectCannon.json", {4, 0, 0});
  // The second lane lies 10 units away in z, so neither blade can meet the other's target.
  CannonAttack& towardsWall = cannon({0, 0, 10}, CannonAttack::Direction::east, 1);
  wall({4, 0, 10});
  auto plays = [](const Ref<AudioSource>& source) { return source->playCount(); };
  // Stops after 24 frames, at 0.48 s, just before the launch; the two frames that follow carry the
  // clock past 0.5 s.
  run(0.5f - kFrame);
  EXPECT_EQ(plays(sound.asCannonFire), 0u) << "fired before the wait";
  run(2 * kFrame);
  EXPECT_EQ(plays(sound.asCannonFire), 2u) << "one launch sound per cannon";
  EXPECT_EQ(plays(sound.asCannonRecive), 0u);
  EXPECT_EQ(plays(sound.asExplose), 0u);
  runUntilStopped(blade(towardsReflector));
  EXPECT_EQ(plays(sound.asCannonRecive), 1u) << "the reflector's catch";
  // Both targets stand at the same distance, so this blade may have stopped already, in which case
  // no frame is run.
  runUntilStopped(blade(towardsWall));
  EXPECT_EQ(plays(sound.asExplose), 1u) << "the break on the wall";
  EXPECT_TRUE(sound.asExplose->isPlaying());
}

TEST_F(CannonTest, BladeSpeedFollowsHardMode) {
  for (int difficulty : {0, 1}) {
    // Written to the shared save values before the cannon exists, so the difficulty holds from its
    // first frame.
    JsonLoad::instance->valores.dificuty = difficulty;
    CannonAttack& attack = cannon({0, 0, 10.0f * difficulty}, CannonAttack::Direction::east, 1,
                                  [](CannonAttack& c) { c.hardSpeedBombMutiplie = 1.5f; });
    run(0.52f);
    ASSERT_TRUE(showing(attack));
    // Measuring from a point in flight keeps the muzzle offset and the exact launch frame out of
    // the result.
    const float from = attack.sawList[0]->transform().position().x;
    run(0.5f);
    // At speed 4, 0.5 s gives 2 units; in hard mode 4 * 1.5 = 6, which gives 3.
    EXPECT_NEAR(attack.sawList[0]->transform().position().x - from, difficulty ? 3.0f : 2.0f, 0.05f)
        << difficulty;
  }
}

TEST_F(CannonTest, AReflectorAndTheCannonSendTheBladeBackAndForth) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  RelectCannon& reflector =
      *place("templates/devices/ReflectCannon.json", {4, 0, 0}).getComponent<RelectCannon>();
  run(0.52f);
  SawProjectCannok& saw = blade(attack);
  runUntilStopped(saw);
  EXPECT_EQ(state(reflector), "ReciveSaw");
  EXPECT_TRUE(turnedTo(saw, saw.myPersisteRotation + 180)) << "facing back towards the cannon";
  const float stopped = attack.sawList[0]->transform().position().x;
  // Ends 0.04 s before the pause is over, so the blade must not have moved yet; the 0.1 s run
  // after it crosses that limit.
  run(saw.timeStaticReflect + 0.06f);
  EXPECT_NEAR(attack.sawList[0]->transform().position().x, stopped, 1e-3f)
      << "still for timeStaticReflect + 0.1 s";
  run(0.1f);
  EXPECT_EQ(saw.posNextx, -1) << "flying back";
  EXPECT_LT(attack.sawList[0]->transform().position().x, stopped);
  EXPECT_EQ(state(reflector), "ReceptorDevolvendo");

  runUntilStopped(saw);
  EXPECT_EQ(state(attack), "CanhaoRecebendo");
  // Just past the 0.2 s the cannon spends receiving. With the next run, the total exceeds
  // timeStaticReflect, so the blade is flying again.
  run(0.22f);
  EXPECT_EQ(state(attack), "CanhaoAtirando");
  run(saw.timeStaticReflect);
  EXPECT_EQ(saw.posNextx, 1) << "and away again";
  EXPECT_TRUE(turnedTo(saw, saw.myPersisteRotation)) << "facing away from the cannon";
  EXPECT_TRUE(showing(attack));
  EXPECT_FALSE(attack.desabledFireRate) << "a reflected blade does not re-arm the cannon";
}

// The stops of a blade bouncing between a reflector and its cannon, each timed frame by frame
// from the touch to the first frame it moves again: timeStaticReflect + 0.1 s at the reflector,
// timeStaticReflect at the cannon, whose "CanhaoRecebendo" gives way to "CanhaoAtirando" 0.2 s
// after the touch.
TEST_F(CannonTest, EachStopOfABouncingBladeLastsItsOwnPause) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  place("templates/devices/ReflectCannon.json", {4, 0, 0});
  run(0.52f);
  SawProjectCannok& saw = blade(attack);
  // The blade must be in flight here, or the first wait below would return at once and time the
  // wrong stop.
  ASSERT_TRUE(saw.block);
  struct Stop {
    const char* at;
    float pause;
    int32_t awayX;  // the direction it flies off in
  };
  const Stop stops[] = {{"the reflector", saw.timeStaticReflect + 0.1f, -1},
                        {"the cannon", saw.timeStaticReflect, 1},
                        {"the reflector again", saw.timeStaticReflect + 0.1f, -1}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.at);
    runUntilStopped(saw);
    const bool atCannon = stop.awayX == 1;
    if (atCannon) {
      EXPECT_EQ(state(attack), "CanhaoRecebendo");
    }
    float still = 0;
    // Negative means not seen yet, so only the first frame in the firing state is recorded.
    float firingAgainAt = -1;
    while (!saw.block && still < 2) {
      engine.frame(kFrame);
      still += kFrame;
      if (firingAgainAt < 0 && state(attack) == "CanhaoAtirando") firingAgainAt = still;
    }
    // A change shows up only at the end of a frame, hence one frame of tolerance, plus a little
    // for summed floats.
    EXPECT_NEAR(still, stop.pause, kFrame + 1e-3f) << "stood still for " << still << " s";
    EXPECT_EQ(saw.posNextx, stop.awayX);
    if (atCannon) {
      EXPECT_NEAR(firingAgainAt, 0.2f, kFrame + 1e-3f) << "the cannon fires again after " << firingAgainAt;
    }
  }
}

// A blade broken on a wall is back in the pool timeDestroiAnim after the impact; the cannon's next
// shot starts then, and that blade leaves the muzzle fireRate later, not a frame sooner.
TEST_F(CannonTest, TheNextBladeLeavesTimeDestroiAnimPlusFireRateAfterTheImpact) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  wall({4, 0, 0});
  run(0.52f);
  SawProjectCannok& saw = blade(attack);
  runUntilStopped(saw);
  ASSERT_EQ(state(saw), "DestroiSerra");
  const float expected = saw.timeDestroiAnim + attack.fireRate;
  float sinceImpact = 0;
  float readyAt = -1;
  // The pool holds a single blade, which stays visible while it explodes. Only a blade seen hidden
  // and then visible again counts as a second launch.
  bool hiddenOnce = false;
  while (sinceImpact < 3 && !(hiddenOnce && showing(attack))) {
    engine.frame(kFrame);
    sinceImpact += kFrame;
    if (!showing(attack)) hiddenOnce = true;
    if (readyAt < 0 && state(attack) == "CanhaoAtirando") readyAt = sinceImpact;
  }
  ASSERT_TRUE(hiddenOnce && showing(attack)) << "no second launch";
  EXPECT_NEAR(readyAt, saw.timeDestroiAnim, 2 * kFrame + 1e-3f) << "the next shot starts";
  EXPECT_NEAR(sinceImpact, expected, 2 * kFrame + 1e-3f) << "launched " << sinceImpact << " s after";
  EXPECT_NEAR(attack.sawList[0]->transform().position().x, 0.9f, 0.1f) << "from the muzzle";
}

TEST_F(CannonTest, TwoBladesThatMeetBothExplode) {
  CannonAttack& east = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  CannonAttack& west = cannon({6, 0, 0}, CannonAttack::Direction::weast, 1);
  run(0.52f);
  ASSERT_TRUE(showing(east) && showing(west));
  runUntilStopped(blade(east));
  // No frame is run between the two checks, so both blades must stop in the same step.
  EXPECT_FALSE(blade(west).block);
  EXPECT_EQ(state(blade(east)), "DestroiSerra");
  EXPECT_EQ(state(blade(west)), "DestroiSerra");
  // The muzzles are at 0.9 and 6 - 0.9 = 5.1, and equal speeds put the meeting point at 3.
  EXPECT_NEAR(east.sawList[0]->transform().position().x, 3.0f, 0.3f) << "they met half way";
}

TEST_F(CannonTest, AnObjectNamedLikeACannonOrAReflectorWithoutOneIsAnObstacle) {
  for (const char* name : {"Cannon", "ReflectCannon"}) {
    SCOPED_TRACE(name);
    auto scene = std::make_unique<Scene>(engine, "Cannons");
    scene->createObject("Save").addComponent<JsonLoad>();
    scene->createObject("GameManager").addComponent<GameManager>();
    // A fresh scene for each name keeps the previous cannon and obstacle out of the second pass.
    engine.setActiveScene(std::move(scene));
    CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
    // Renamed before any frame runs, so the blade meets a plain wall that merely carries the
    // device's name.
    place("templates/tiles/Wall.json", {3, 0, 0}).setName(name);
    run(0.52f);
    runUntilStopped(blade(attack));
    EXPECT_EQ(state(blade(attack)), "DestroiSerra") << "exploded, not stuck in front of it";
    run(blade(attack).timeDestroiAnim + 0.04f);
    EXPECT_FALSE(showing(attack));
    EXPECT_TRUE(blade(attack).reflectNoDestroy);
  }
}

TEST_F(CannonTest, WithoutBladesTheCannonFiresOnceAndLaunchesNothing) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::south, 0);
  engine.frame(kFrame);
  EXPECT_EQ(state(attack), "CanhaoAtirando");
  EXPECT_TRUE(attack.sawList.empty());
  run(3);
  // With an empty pool no blade can come back to re-arm the cannon, so the flag stays false
  // although the animation returns to Idle.
  EXPECT_FALSE(attack.desabledFireRate) << "never ready again";
  EXPECT_EQ(state(attack), "Idle");
}

TEST_F(CannonTest, PauseHoldsFlyingBladesButNotAStartedShot) {
  CannonAttack& attack = cannon({0, 0, 0}, CannonAttack::Direction::east, 1);
  // This frame starts the shot; the pause has to come after it, since the test is about a shot
  // already under way.
  engine.frame(kFrame);
  GameManager::instance->pauseGame = true;
  run(0.55f);
  ASSERT_TRUE(showing(attack)) << "the shot started before the pause still launches";
  const Vector3 atMuzzle = attack.sawList[0]->transform().position();
  run(0.5f);
  // Without the pause the blade would have moved 2 units in this time.
  EXPECT_FLOAT_EQ(attack.sawList[0]->transform().position().x, atMuzzle.x) << "and the blade waits";
  GameManager::instance->pauseGame = false;
  run(0.1f);
  EXPECT_GT(attack.sawList[0]->transform().position().x, atMuzzle.x);
}

// A blade flying into the resting animal of a real level kills it, and the blade goes back to the
// pool whole: a later shot flies (the cannon itself is not re-armed by a hit on the player).
TEST_F(CannonTest, ABladeKillsTheAnimalAndReturnsToThePoolWhole) {
  // Replaces the fixture's bare scene, so the save and manager used from here on are the level's
  // own.
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));  // a death here opens the death panel
  run(1.0f);
  const Vector3 animal = engine.find("Player")->transform().position();
  // Placed 3 units to the +x side and firing towards -x, so the blade starts about 2.1 units from
  // the animal.
  CannonAttack& attack = cannon(Vector3{animal.x + 3, 0, animal.z}, CannonAttack::Direction::weast, 1);
  run(0.52f);
  ASSERT_TRUE(showing(attack));
  runUntilStopped(blade(attack));
  EXPECT_TRUE(GameManager::instance->dead);
  run(blade(attack).timeDestroiAnim + 0.04f);
  SawProjectCannok& hidden = blade(attack);
  EXPECT_FALSE(showing(attack));
  EXPECT_FALSE(attack.desabledFireRate);
  // The same object is launched again later, so it must wait in the pool with its flight state
  // restored: flag, body, collider and direction.
  EXPECT_TRUE(hidden.block);
  EXPECT_TRUE(hidden.reflectNoDestroy);
  EXPECT_FALSE(hidden.myRb->isKinematic());
  EXPECT_TRUE(hidden.myBx->enabled());
  EXPECT_EQ(hidden.posNextx, -1);
  // After a revive, shot again (as once another blade of the cannon breaks on a wall), it flies
  // from the muzzle as a new one would.
  engine.find("Player")->getComponent<PlayerControl>()->RevivePlayer();
  // Re-armed by hand, because the hit on the animal left the cannon waiting.
  attack.desabledFireRate = true;
  run(0.52f);
  ASSERT_TRUE(showing(attack));
  const float launched = attack.sawList[0]->transform().position().x;
  // Firing towards -x puts the muzzle 0.9 below the cannon's own x.
  EXPECT_NEAR(launched, animal.x + 3 - 0.9f, 0.1f);
  run(0.1f);
  EXPECT_LT(attack.sawList[0]->transform().position().x, launched);
  EXPECT_TRUE(hidden.childSaw->activeSelf());
  EXPECT_TRUE(turnedTo(hidden, hidden.myPersisteRotation));
}

}  // namespace
}  // namespace barn
