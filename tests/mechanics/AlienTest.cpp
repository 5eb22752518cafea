/*
 * Plays the alien and its boss variant in a real level, frame by frame, and checks hits, shield,
 * shots, bullets, defeat and pause. The fixture loads the level, and addAlien() puts a configured
 * template copy into it. A test then pushes key names into `input` or calls the alien's methods
 * directly, lets time pass with run(), until() or swipe(), and reads the state of alien, pig and
 * bullets. Sounds are checked by comparing play counts with ones taken earlier. Game time advances
 * by engine.frame(), so the number of frames between two checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/ET_Bullet.h"
#include "mechanics/ET_Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

// Fifty frames make a second, so times are met to within one frame: a span of 0.05 s ends during
// the third.
constexpr float kFrame = 0.02f;

// The real level "FasesOficiais - 1A" (9 x 13 cells, walls all round and at (4, 8), spikes at
// (1, 2); the pig starts at (4, 2)) with the game's alien or boss template added to it.
class AlienTest : public ::testing::Test {
 protected:
  // The pig is fetched last, as it belongs to the loaded scene. A failed ASSERT in here makes
  // GoogleTest skip the test body, so the tests can use `pig` without checking it again.
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "alien");
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    engine.setInputSource(&input);
    run(1.0f);  // the loading screen lifts
    pig = PlayerControl::instance.get();
    ASSERT_NE(pig, nullptr);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // A copy of `templatePath` whose alien stands at `at` and patrols from there to `patrolTo`;
  // `configure` runs before anything in the copy is made, so the alien starts as configured.
  ET_Enemy& addAlien(const std::string& templatePath, Vector3 at, Vector3 patrolTo,
                     const std::function<void(ET_Enemy&)>& configure = {}) {
    // The copy is built under an inactive holder, so its components do not start while their
    // fields are still being set; switching the holder on at the end starts them. `fullLife` then
    // follows from the `life` that `configure` wrote. Changing `life` after addAlien() has
    // returned and a frame has run leaves `fullLife` as it was.
    SceneObject& holder = engine.activeScene().createObject("Devices");
    holder.setActive(false);
    SceneObject& copy = instantiate(engine.system<AssetStore>()->get<ObjectTemplate>(templatePath), &holder);
    copy.transform().setPosition({at.x, 0, at.z});
    SceneObject& a = copy.createChild("A");
    a.transform().setPosition(at);
    SceneObject& b = copy.createChild("B");
    b.transform().setPosition(patrolTo);
    ET_Enemy& alien = *copy.getComponentInChildren<ET_Enemy>(true);
    alien.posA = &a;
    alien.posB = &b;
    alien.cdShot = 100;  // no shots unless a test asks for them
    // Bullets that fizzle off the board, so that a shot never kills the pig by chance.
    SceneObject& offBoard = copy.createChild("Off board");
    offBoard.transform().setPosition({-6, 0.5f, -6});
    alien.posBulletShot = &offBoard;
    // At 0.2 units a second for 0.05 s a bullet gets 0.01 units far. `configure` runs after these
    // lines and may overwrite them; tests that need a longer flight raise `timeDestroi` again.
    alien.speedBullet = 0.2f;
    for (ET_Bullet* bullet : bulletsOf(copy)) bullet->timeDestroi = 0.05f;
    if (configure) configure(alien);
    holder.setActive(true);
    return alien;
  }
  static std::vector<ET_Bullet*> bulletsOf(SceneObject& copy) {
    std::vector<ET_Bullet*> bullets;
    copy.getComponentsInChildren<ET_Bullet>(bullets, true);
    return bullets;
  }
  void run(float seconds) {
    // The margin keeps rounding from adding a frame, since a sum of many 0.02 steps may end
    // slightly below `seconds`. run(0.04f) is two frames.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  // Swipes (an arrow key) and plays until the pig rests again, at most 4 s.
  void swipe(const char* key) {
    input.keys.push_back(key);
    // One frame passes before the first check so that the key can be taken in; until then the pig
    // still rests from its previous move.
    engine.frame(kFrame);
    for (float t = kFrame; t < 4 && !moveIsOver(t); t += kFrame) engine.frame(kFrame);
  }
  // Frames until `condition` holds, at most `seconds`; whether it did.
  bool until(const std::function<bool()>& condition, float seconds) {
    // Checked before each frame and once more after the last, so a condition that already holds
    // costs no time and one met in the final frame still counts. The caller goes on in the very
    // frame in which it came true.
    for (float t = 0; t < seconds; t += kFrame) {
      if (condition()) return true;
      engine.frame(kFrame);
    }
    return condition();
  }
  // Takes a pointer to a SoundManager member, so one helper serves every sound source.
  static uint64_t played(Ref<AudioSource> SoundManager::*source) {
    return (SoundManager::instance.get()->*source)->playCount();
  }
  static std::string state(const ET_Enemy& alien) { return alien.myAnim ? alien.myAnim->currentState() : ""; }
  // Returned as a pointer, so the tests ask for the very same material and not for one that looks
  // equal.
  static const Material* look(const ET_Enemy& alien, size_t renderer) {
    return alien.myMeshs.at(renderer)->material;
  }

  Engine engine;
  std::filesystem::path dataDir;
  ScriptedPlayer input;
  PlayerControl* pig = nullptr;
};

// In the pig's column, three cells above its start and below the wall at (4, 8). A swipe up
// therefore meets the alien: the pig bounces back to z = 1 or, once the alien lets it through,
// slides on to z = 7.
const Vector3 kAbovePig{4, 0.5f, 5};

// A hit sets `inDamage` at once, takes the life when the hit look ends and then raises the shield
// for `timeInvunerabled`. Three hits bring the lives to 2, 1 and 0, but 0 is not yet defeat: the
// collider becomes a trigger once the shield drops, and the next slide goes through it and sets
// `death`.
TEST_F(AlienTest, ThreeSlidingHitsEachShieldedThenAFourthSlideThroughDefeatsIt) {
  ET_Enemy& alien = addAlien("templates/devices/Alien.json", kAbovePig, kAbovePig, [](ET_Enemy& a) {
    a.life = 3;
    a.timeInvunerabled = 0.5f;
  });
  engine.frame(kFrame);
  EXPECT_EQ(alien.fullLife, 3);
  for (int hit = 1; hit <= 3; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    input.keys.push_back("Up");
    ASSERT_TRUE(until([&] { return alien.inDamage; }, 2));
    // The hit look, for 0.05 s: still solid and unshielded, no life taken yet.
    EXPECT_EQ(look(alien, 0), alien.matHit[0]);
    EXPECT_EQ(state(alien), "ET_Hit");
    EXPECT_FALSE(alien.invunerabled);
    EXPECT_EQ(alien.life, 4 - hit);
    // Two frames stay within the 0.05 s and the one after passes it, so the change from hit look
    // to shield falls between these two groups of checks.
    run(0.04f);
    EXPECT_EQ(look(alien, 0), alien.matHit[0]) << "the hit look lasts 0.05 s";
    EXPECT_FALSE(alien.invunerabled);
    run(0.02f);
    EXPECT_TRUE(alien.invunerabled);
    EXPECT_EQ(look(alien, 0), alien.matInvunerabled[0]);
    EXPECT_TRUE(alien.goShild->activeSelf());
    EXPECT_TRUE(alien.myRB->isKinematic());
    EXPECT_EQ(alien.life, 3 - hit);
    EXPECT_FALSE(alien.inDamage);
    // The pig was sent back down the way it came and rests at the bottom wall.
    for (float t = 0; t < 3 && !moveIsOver(t + 0.2f); t += kFrame) engine.frame(kFrame);
    EXPECT_NEAR(pig->transform().position().z, 1, 1e-4f);
    ASSERT_TRUE(until([&] { return !alien.invunerabled; }, 1));
    // Renderers and materials do not pair up by index: renderer 2 wears `matNormal[1]` and
    // renderer 5 `matNormal[3]`.
    EXPECT_EQ(look(alien, 0), alien.matNormal[0]);
    EXPECT_EQ(look(alien, 2), alien.matNormal[1]);
    EXPECT_EQ(look(alien, 5), alien.matNormal[3]);
    EXPECT_FALSE(alien.goShild->activeSelf());
    EXPECT_FALSE(alien.myRB->isKinematic()) << "a normal alien is pushed by physics again";
    EXPECT_EQ(alien.myBxCo->isTrigger(), hit == 3);
  }
  EXPECT_FALSE(alien.death);
  const uint64_t deathSounds = played(&SoundManager::asEtDeath);
  swipe("Up");
  EXPECT_TRUE(alien.death);
  EXPECT_EQ(played(&SoundManager::asEtDeath), deathSounds + 1);
  EXPECT_EQ(state(alien), "ET_Dead");
  EXPECT_NEAR(pig->transform().position().z, 7, 1e-4f) << "the pig passed through to the wall at (4, 8)";
  EXPECT_FALSE(GameManager::instance->animFinalFender) << "a normal alien opens no fence";
  run(1.1f);
  EXPECT_FALSE(alien.object().activeSelf()) << "the defeat clip's end hides it";
}

TEST_F(AlienTest, ASlideIntoTheShieldOrWithinTheHitLookTakesNoLife) {
  ET_Enemy& alien = addAlien("templates/devices/Alien.json", kAbovePig, kAbovePig, [](ET_Enemy& a) {
    a.life = 3;
    a.timeInvunerabled = 3;
  });
  input.keys.push_back("Up");
  ASSERT_TRUE(until([&] { return alien.inDamage; }, 2));
  // Touches of the same slide in the hit look's 0.05 s are that one hit.
  const Contact again{&pig->object(), pig->myBx.get(), alien.myBxCo.get(), {}, {}, {}};
  // Delivered by hand while `inDamage` is still set. If it counted as a hit of its own, the life
  // would read 1 below and not 2.
  alien.onContactBegin(again);
  run(0.2f);
  EXPECT_EQ(alien.life, 2);
  for (float t = 0; t < 3 && !moveIsOver(t + 0.2f); t += kFrame) engine.frame(kFrame);
  // The second swipe must start under the shield, or it would be an ordinary hit. That is why the
  // shield lasts 3 s in this test.
  ASSERT_TRUE(alien.invunerabled);
  swipe("Up");
  EXPECT_EQ(alien.life, 2) << "the shield takes the slide";
  EXPECT_NEAR(pig->transform().position().z, 1, 1e-4f) << "and the pig still bounces back";
}

TEST_F(AlienTest, OneCooldownPerAlienEvenAcrossHits) {
  ET_Enemy& alien = addAlien("templates/devices/Alien.json", kAbovePig, kAbovePig, [](ET_Enemy& a) {
    a.cdShot = 1.5f;  // longer than a shot, so piled-up cooldowns would show as quicker shots
    a.timeInvunerabled = 0.3f;
  });
  std::vector<float> shots;
  float now = 0;
  bool shooting = false;
  auto play = [&](float seconds) {
    for (float t = 0; t < seconds; t += kFrame, now += kFrame) {
      engine.frame(kFrame);
      // `inShoot` stays true for the length of a shot, so a shot is noted in the frame where it
      // turns true.
      if (alien.inShoot && !shooting) shots.push_back(now);
      shooting = alien.inShoot;
    }
  };
  play(3);
  // Two slides into it: each hit's end shoots and starts a cooldown of its own.
  input.keys.push_back("Up");
  play(2);
  input.keys.push_back("Up");
  play(2);
  const size_t afterHits = shots.size();
  play(12);
  ASSERT_GE(shots.size(), afterHits + 5) << "it goes on shooting";
  // Starts one past the first shot after the hits, so both shots of a pair lie after them. Twelve
  // seconds hold 12 / 1.5 = 8 cooldowns, and the extra one allows for a shot right at the
  // beginning. A cooldown left running from before a hit would shorten the gaps and raise the
  // count.
  for (size_t i = afterHits + 1; i < shots.size(); ++i)
    EXPECT_GE(shots[i] - shots[i - 1], alien.cdShot - 1e-3f) << "shot " << i << " at " << shots[i];
  EXPECT_LE(shots.size() - afterHits, static_cast<size_t>(12 / alien.cdShot) + 1);
}

TEST_F(AlienTest, NoNewShotWhileTheOrdinaryBulletIsOutThenTheNextAttemptShoots) {
  ET_Enemy& alien =
      addAlien("templates/devices/Alien.json", kAbovePig, kAbovePig, [](ET_Enemy& a) { a.cdShot = 0.3f; });
  ET_Bullet& bullet = *alien.goMyBullet->getComponent<ET_Bullet>();
  bullet.timeDestroi = 1.5f;  // flies 0.3 units, far short of the pig
  ASSERT_TRUE(until([&] { return alien.goMyBullet->activeSelf(); }, 1));
  EXPECT_EQ(state(alien), "ET_Shooter");
  int shots = 0;
  // Starts from the present value, so the shot that sent the bullet out is not counted. A cooldown
  // of 0.3 s runs out four times in the 1.4 s that follow, all while the bullet's 1.5 s last.
  bool shooting = alien.inShoot;
  for (float t = 0; t < 1.4f; t += kFrame) {
    engine.frame(kFrame);
    if (alien.inShoot && !shooting) ++shots;
    shooting = alien.inShoot;
  }
  EXPECT_EQ(shots, 0) << "the bullet is still flying";
  ASSERT_TRUE(until([&] { return !alien.goMyBullet->activeSelf(); }, 1)) << "it explodes and hides";
  EXPECT_TRUE(until([&] { return alien.inShoot; }, 0.5f)) << "the pending cooldown shoots again";
}

TEST_F(AlienTest, TheBossTakesItsSecondPhaseFromAQuarterOfItsLivesDown) {
  struct Case {
    int32_t fullLife;
    int32_t life;
    const char* shooter;
  };
  // ET_Shooter3 is chosen when four times the lives left is no more than `fullLife`. Of 10 lives,
  // 3 left gives 12 and keeps ET_Shooter2, while 2 left gives 8 and changes it. Of 3 lives, the
  // last one gives 4, still above 3; of 4 lives it gives exactly 4, which is enough.
  for (Case c : {Case{10, 10, "ET_Shooter2"}, Case{10, 3, "ET_Shooter2"}, Case{10, 2, "ET_Shooter3"},
                 Case{10, 1, "ET_Shooter3"}, Case{3, 1, "ET_Shooter2"}, Case{4, 1, "ET_Shooter3"}}) {
    SCOPED_TRACE(std::to_string(c.fullLife) + " lives, " + std::to_string(c.life) + " left");
    ET_Enemy& boss = addAlien("templates/devices/AlienBoss.json", kAbovePig, kAbovePig,
                              [&](ET_Enemy& b) { b.life = c.fullLife; });
    engine.frame(kFrame);
    ASSERT_EQ(boss.fullLife, c.fullLife);
    boss.life = c.life;
    // With the permission set by hand Shot() can be called directly, without waiting for the 100 s
    // cooldown that addAlien() sets.
    boss.permissionShot = true;
    boss.Shot();
    EXPECT_EQ(state(boss), c.shooter);
    // The boss's parent is the template copy, and the parent of that is the holder made by
    // addAlien(). Destroying the holder takes the patrol points and bullets along, so the next
    // case starts with a single boss.
    boss.object().parent()->parent()->destroy();
    engine.frame(kFrame);
  }
}

TEST_F(AlienTest, TheBossClipsLaunchTheirBulletsAndEndTheShot) {
  ET_Enemy& boss = addAlien("templates/devices/AlienBoss.json", kAbovePig, kAbovePig, [](ET_Enemy& b) {
    b.life = 8;
    b.speedBullet = 0;
  });
  // Replaces the 0.05 s from addAlien(), with which the bullets could be gone before the checks.
  // With their speed at 0 they also stay where they were launched and hit nothing on the way.
  for (ET_Bullet* bullet : bulletsOf(*boss.object().parent())) bullet->timeDestroi = 5;
  engine.frame(kFrame);
  boss.permissionShot = true;
  boss.Shot();
  ASSERT_EQ(state(boss), "ET_Shooter2");
  run(0.7f);
  EXPECT_TRUE(boss.goMyBullet->activeSelf());
  EXPECT_TRUE(boss.goBossBullet1->activeSelf());
  EXPECT_FALSE(boss.goBossBullet2->activeSelf());
  run(0.3f);
  EXPECT_FALSE(boss.inShoot) << "Walk ends the shot";

  // The bullets are put away by hand, so finding them active again below shows that the new shot
  // launched them. With 2 of 8 lives left, 2 * 4 is not above 8, which selects ET_Shooter3 and its
  // third bullet.
  boss.goMyBullet->setActive(false);
  boss.goBossBullet1->setActive(false);
  boss.life = 2;
  boss.permissionShot = true;
  boss.Shot();
  ASSERT_EQ(state(boss), "ET_Shooter3");
  run(0.9f);
  EXPECT_TRUE(boss.goMyBullet->activeSelf());
  EXPECT_TRUE(boss.goBossBullet1->activeSelf());
  EXPECT_TRUE(boss.goBossBullet2->activeSelf());
}

// The boss fires its side bullets whenever its own bullet is back, so one of them may still be
// out; fired again, it lives a whole lifetime from the new shot.
TEST_F(AlienTest, ABulletFiredAgainWhileOutStartsItsLifetimeAnew) {
  ET_Enemy& boss = addAlien("templates/devices/AlienBoss.json", kAbovePig, kAbovePig,
                            [](ET_Enemy& b) { b.speedBullet = 0; });
  ET_Bullet& side = *boss.goBossBullet1->getComponent<ET_Bullet>();
  side.timeDestroi = 1;
  engine.frame(kFrame);
  boss.InvokeBussBullet(0);
  run(0.8f);
  ASSERT_TRUE(side.enabledMyBullet);
  // Fired again 0.8 s into a lifetime of 1 s. The next check comes 1.3 s after the first shot but
  // only 0.5 s after the second, so it fails if the age is carried over.
  boss.InvokeBussBullet(0);
  run(0.5f);
  EXPECT_TRUE(side.enabledMyBullet) << "the second shot fizzled with the first one's age";
  EXPECT_TRUE(until([&] { return !side.enabledMyBullet; }, 0.6f)) << "and ends a lifetime after it";
}

TEST_F(AlienTest, DefeatingTheBossOpensTheEscapeFence) {
  SceneObject& fence = instantiate(
      engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/AlienFence.json"), nullptr);
  fence.transform().setPosition({1, 0, 10});
  Animator* fenceAnim = fence.getComponent<Animator>();
  ET_Enemy& boss = addAlien("templates/devices/AlienBoss.json", kAbovePig, kAbovePig, [&](ET_Enemy& b) {
    // With one life, the first swipe leaves the boss at 0 and, after 0.2 s of shield, with a
    // trigger for a collider; the second swipe defeats it. The fence must still be closed between
    // the two.
    b.life = 1;
    b.timeInvunerabled = 0.2f;
    b.bossScapeFinalFence = fenceAnim;
  });
  swipe("Up");
  ASSERT_TRUE(until([&] { return boss.myBxCo->isTrigger(); }, 1));
  EXPECT_TRUE(boss.myRB->isKinematic()) << "a boss stays kinematic";
  EXPECT_EQ(fenceAnim->currentState(), "Closed");
  swipe("Up");
  ASSERT_TRUE(boss.death);
  EXPECT_EQ(state(boss), "ET_Dead_Boos");
  EXPECT_EQ(GameManager::instance->animFinalFender.get(), fenceAnim);
  // The level has no mud: the fence opens at the first check, 0.5 s later.
  run(0.55f);
  EXPECT_EQ(fenceAnim->currentState(), "Active");
  run(1.2f);
  EXPECT_FALSE(boss.object().activeSelf());
  EXPECT_FALSE(fence.find("Bars")->activeSelf()) << "the way is open";
}

TEST_F(AlienTest, PausedAliensHoldStillWhileShotsGoOnAndBulletLifetimesRun) {
  ET_Enemy& alien = addAlien("templates/devices/Alien.json", {2, 0.5f, 6}, {6, 0.5f, 6}, [](ET_Enemy& a) {
    a.speed = 1;
    a.cdShot = 0.4f;
    a.speedBullet = 2;
  });
  ET_Bullet& bullet = *alien.goMyBullet->getComponent<ET_Bullet>();
  bullet.timeDestroi = 1;
  run(0.2f);
  // The pause holds back movement but not the clocks: the cooldown of 0.4 s runs out and fires,
  // and the bullet ages in place. Unpaused, 0.5 s at speed 2 would carry it a whole unit from the
  // muzzle.
  GameManager::instance->pauseGame = true;
  const Vector3 held = alien.transform().position();
  const uint64_t shotSounds = played(&SoundManager::asEtShot);
  const uint64_t explosions = played(&SoundManager::asEtShotExplose);
  ASSERT_TRUE(until([&] { return bullet.enabledMyBullet; }, 1)) << "the cooldown still shoots";
  EXPECT_EQ(played(&SoundManager::asEtShot), shotSounds + 1);
  const Vector3 atMuzzle = bullet.transform().position();
  run(0.5f);
  EXPECT_TRUE(samePosition(alien.transform().position(), held));
  EXPECT_TRUE(samePosition(bullet.transform().position(), atMuzzle)) << "the bullet waits at the muzzle";
  EXPECT_GT(bullet.timeWatch, 0.45f) << "but its lifetime runs";
  ASSERT_TRUE(until([&] { return !bullet.enabledMyBullet; }, 0.6f));
  EXPECT_EQ(bullet.myAnim->currentState(), "Bullet_Destroy");
  EXPECT_EQ(bullet.timeWatch, 0);
  EXPECT_EQ(played(&SoundManager::asEtShotExplose), explosions)
      << "a bullet that hit nothing fizzles silently";
  EXPECT_TRUE(until([&] { return !bullet.object().activeSelf(); }, 0.5f));
}

TEST_F(AlienTest, ABulletExplodesOnTheFirstBodyItMeetsAndKillsThePig) {
  struct Case {
    const char* what;
    Vector3 from;
    float heading;
    bool killsPig;
  };
  for (Case c : {Case{"the pig", {4, 0.5f, 5}, 180, true}, Case{"a wall", {6, 0.5f, 5}, 90, false}}) {
    SCOPED_TRACE(c.what);
    ET_Enemy& alien = addAlien("templates/devices/Alien.json", {6, 0.5f, 9}, {6, 0.5f, 9});
    engine.frame(kFrame);
    ET_Bullet& bullet = *alien.etBullet;
    alien.speedBullet = 4;
    // From (4, 5), heading 180 points down the column to the pig at (4, 2). Three units at speed 4
    // take at most 0.75 s, well within this lifetime, so the touch ends the flight and not the
    // bullet's age.
    bullet.timeDestroi = 3;
    bullet.transform().setPosition(c.from);
    bullet.transform().setRotation(Quaternion::euler(0, c.heading, 0));
    const uint64_t explosions = played(&SoundManager::asEtShotExplose);
    bullet.ActiveShot();
    ASSERT_TRUE(until([&] { return !bullet.enabledMyBullet; }, 2));
    EXPECT_EQ(played(&SoundManager::asEtShotExplose), explosions + 1);
    EXPECT_LT(bullet.timeWatch, 1e-6f);
    EXPECT_EQ(bullet.myAnim->currentState(), "Bullet_Destroy");
    EXPECT_EQ(GameManager::instance->dead, c.killsPig);
    if (c.killsPig) break;
    alien.object().parent()->parent()->destroy();
  }
}

// Both sides hear the touch of a sliding pig; neither side's rule changes what the other reads,
// so the hit and the bounce come out the same whichever hears first.
TEST_F(AlienTest, AHitAndTheBounceDoNotDependOnWhichSideHearsFirst) {
  for (bool alienFirst : {true, false}) {
    SCOPED_TRACE(alienFirst ? "the alien first" : "the pig first");
    ET_Enemy& alien = addAlien("templates/devices/Alien.json", {6, 0.5f, 9}, {6, 0.5f, 9});
    engine.frame(kFrame);
    input.keys.push_back("Up");
    run(0.1f);
    ASSERT_TRUE(pig->inMove);
    // A contact names the other side first, its object and its collider, and then the hearer's own
    // collider, so these two mirror each other. The alien stands at (6, 9), out of the pig's
    // column, and the order of the calls below alone decides who hears first.
    const Contact toAlien{&pig->object(), pig->myBx.get(), alien.myBxCo.get(), {}, {}, {}};
    const Contact toPig{&alien.object(), alien.myBxCo.get(), pig->myBx.get(), {}, {}, {}};
    if (alienFirst) alien.onContactBegin(toAlien);
    pig->onContactBegin(toPig);
    if (!alienFirst) alien.onContactBegin(toAlien);
    EXPECT_TRUE(alien.inDamage);
    EXPECT_FALSE(pig->blUp);
    EXPECT_NEAR(pig->myRb->velocity().z, -pig->speed * 100 * engine.time().fixedDeltaTime, 1e-4f);
    for (float t = 0; t < 3 && !moveIsOver(t + 0.2f); t += kFrame) engine.frame(kFrame);
    // The life is taken when the hit look ends, so that must be over before `life` is read.
    run(0.1f);
    EXPECT_EQ(alien.life, 2);
    alien.object().parent()->parent()->destroy();
  }
}

// An animal at rest that the alien walks into stays put: the alien stops and waits, and the
// animal's next swipe is a straight slide (a push would have let a swipe across it run diagonally).
TEST_F(AlienTest, TheAlienStopsAtARestingPigWhichIsNotPushed) {
  swipe("Right");
  ASSERT_NEAR(pig->transform().position().x, 7, 1e-4f);
  ASSERT_EQ(pig->lastMovePlayer, 3);
  ET_Enemy& alien =
      addAlien("templates/devices/Alien.json", {7, 0.5f, 5}, {7, 0.5f, 1}, [](ET_Enemy& a) { a.speed = 2; });
  // Walking down from z = 5 at 2 units a second, the alien meets the pig at z = 2 within 1.5 s,
  // before its patrol ends at z = 1. `touchPlayer` below confirms what made it stop.
  ASSERT_TRUE(until([&] { return !alien.inMove; }, 3)) << "the alien reaches the pig";
  EXPECT_EQ(state(alien), "ET_Idle");
  EXPECT_TRUE(alien.touchPlayer);
  EXPECT_EQ(alien.life, 3) << "a resting pig is no hit";
  run(0.3f);
  EXPECT_LT(std::fabs(pig->myRb->velocity().x), 1e-4f);
  EXPECT_NEAR(pig->transform().position().x, 7, 0.01f);
  EXPECT_TRUE(pig->activeCollision);
  input.keys.push_back("Down");
  for (float t = 0; t < 1 && !moveIsOver(t); t += kFrame) {
    engine.frame(kFrame);
    // Checked in each frame, because the end position alone could hide a sideways speed: the wall
    // at x = 8 would hold the pig in its column.
    EXPECT_LT(std::fabs(pig->myRb->velocity().x), 1e-4f) << "a straight slide down, at " << t;
  }
  EXPECT_NEAR(pig->transform().position().x, 7, 1e-4f);
  EXPECT_NEAR(pig->transform().position().z, 1, 1e-4f);
  EXPECT_TRUE(until([&] { return alien.inMove; }, 0.5f)) << "the pig gone, the alien walks on";
}

TEST_F(AlienTest, MissingPartsAreReportedNamingTheAlienAndNeverCrash) {
  // Emptied first, so the field names found below were logged after the boss was added and not
  // while the level loaded.
  Log::global().clear();
  ET_Enemy& boss = addAlien("templates/devices/AlienBoss.json", kAbovePig, kAbovePig, [](ET_Enemy& b) {
    b.goBossBullet2 = nullptr;
    // Shortened before the boss starts, so two normal materials and one hit material are left and
    // some renderers ask for an index past the end.
    b.matNormal.resize(2);
    b.matHit.resize(1);
    b.bossScapeFinalFence = nullptr;
  });
  engine.frame(kFrame);
  for (const char* field : {"goBossBullet2", "matNormal", "matHit", "bossScapeFinalFence"})
    EXPECT_TRUE(Log::global().contains(field)) << field;
  EXPECT_TRUE(Log::global().contains("ET_Enemy on '" + boss.object().path() + "'"));
  const Material* suit = look(boss, 3);
  boss.ActiveColorNormal();
  EXPECT_EQ(look(boss, 1), boss.matNormal[0]);
  EXPECT_EQ(look(boss, 3), suit) << "no material for it: it keeps its look";
  boss.ActiveColorHit();
  EXPECT_EQ(look(boss, 0), boss.matHit[0]);
  // Renderer 1 shares `matNormal[0]` with renderer 0 but not `matHit[0]`, so with one hit material
  // left it keeps its normal look.
  EXPECT_EQ(look(boss, 1), boss.matNormal[0]);
  // Index 1 is the side bullet taken away above and 7 matches no bullet. Both calls, and the one
  // for the unassigned fence, have to return without a crash.
  boss.InvokeBussBullet(1);
  boss.InvokeBussBullet(7);
  boss.ActiveFenderScapeBoss();

  ET_Enemy& lone = addAlien("templates/devices/Alien.json", {6, 0.5f, 9}, {6, 0.5f, 9}, [](ET_Enemy& a) {
    a.goMyBullet = nullptr;
    a.cdShot = 0.1f;
  });
  // Five times the cooldown of 0.1 s, so it is the missing bullet that prevents a shot and not a
  // cooldown still running.
  run(0.5f);
  EXPECT_FALSE(lone.inShoot) << "no bullet, no shot";
}

}  // namespace
}  // namespace barn
