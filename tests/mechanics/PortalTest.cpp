#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/FatherBoresHunter.h"
#include "mechanics/Portal.h"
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
#include "support/HunterPack.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 1.0f / 60;

// Level 1A with a pair of the game's portals: "In" just right of the animal's start cell (4, 2),
// "Out" further up; the animal slides right into "In".
class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "portal");
    ASSERT_TRUE(engine.loadSceneNow(sceneName()));
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }
  virtual std::string sceneName() const { return "FasesOficiais - 1A"; }

  // Portals at `in` and `out`; "Out" sends arrivals `outDirection`.
  void makePortals(Vector3 in, Vector3 out, Portal::Direction outDirection, float time = 0.9f) {
    SceneObject& holder = engine.activeScene().createObject("Portals");
    // The portals are built under an inactive holder so that they come alive only at the end, when
    // their positions and links to each other are complete.
    holder.setActive(false);
    auto& portalTemplate = engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/Portal.json");
    SceneObject& inObject = instantiate(portalTemplate, &holder);
    inObject.setName("In");
    inObject.transform().setPosition(in);
    SceneObject& outObject = instantiate(portalTemplate, &holder);
    outObject.setName("Out");
    outObject.transform().setPosition(out);
    // The exit point one cell in the direction the portal sends arrivals.
    const Vector3 step = outDirection == Portal::Direction::up      ? Vector3{0, 0, 1}
                         : outDirection == Portal::Direction::down  ? Vector3{0, 0, -1}
                         : outDirection == Portal::Direction::right ? Vector3{1, 0, 0}
                                                                    : Vector3{-1, 0, 0};
    // For example, a portal at (4, 0, 7) that sends arrivals left gets its exit point at (3, 0.5,
    // 7).
    outObject.find("Exit")->transform().setPosition(out + step + Vector3{0, 0.5f, 0});
    entry = inObject.getComponent<Portal>();
    exit = outObject.getComponent<Portal>();
    entry->broPortal = exit;
    // Each portal holds the exit point of its partner, not its own: an animal entering "In"
    // reappears at the "Exit" child of "Out".
    entry->trBroPortal = outObject.find("Exit");
    entry->timeRessurgePlayer = time;
    exit->broPortal = entry;
    exit->trBroPortal = inObject.find("Exit");
    exit->direction = outDirection;
    holder.setActive(true);
  }
  void run(float seconds) {
    // The small margin absorbs rounding in the summed time. Without it 0.1 s could run seven
    // frames instead of six, which matters to the timing checks.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  PlayerControl& pig() { return *engine.find("Player")->getComponent<PlayerControl>(); }
  Vector3 pigAt() { return engine.find("Player")->transform().position(); }
  bool visible() { return pig().persona->activeSelf(); }
  // Frames until the animal vanishes into a portal, at most two seconds; the time it took.
  void slideIn(const char* key) {
    player.keys.push_back(key);
    // The loop ends on the very frame that hides the model, so later run() calls measure from the
    // entry itself.
    for (float t = 0; t < 2 && visible(); t += kFrame) engine.frame(kFrame);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on with its
    // next line.
    ASSERT_FALSE(visible()) << "the animal never entered the portal";
  }
  std::string state(Portal* p) { return p->getComponent<Animator>()->currentState(); }

  Engine engine;
  ScriptedPlayer player;
  std::filesystem::path dataDir;
  Portal* entry = nullptr;
  Portal* exit = nullptr;
};

TEST_F(PortalTest, ThePassageVanishesRevealsAtTheExitAndSendsTheAnimalOn) {
  makePortals({6, 0, 2}, {4, 0, 7}, Portal::Direction::left);
  run(1.0f);  // the loading screen lifts
  slideIn("Right");
  EXPECT_TRUE(pig().playerInAnim);
  EXPECT_EQ(state(entry), "PortalEntrada");
  run(0.28f);
  EXPECT_TRUE(exit->myBx->enabled());
  run(0.04f);
  EXPECT_EQ(state(exit), "PortalSaida") << "the partner at T/3";
  EXPECT_FALSE(exit->myBx->enabled());
  run(0.25f);
  EXPECT_FALSE(visible());
  run(0.05f);
  EXPECT_TRUE(visible()) << "shown at 2T/3";
  EXPECT_NEAR(pigAt().z, 7, 0.1f);
  EXPECT_LT(pigAt().x, 3.1f) << "already moving left";
  EXPECT_FALSE(exit->myBx->enabled());
  run(0.03f);
  EXPECT_FALSE(exit->myBx->enabled()) << "still off two frames before 2T/3 + T/9";
  run(0.05f);
  EXPECT_TRUE(exit->myBx->enabled()) << "back on at 2T/3 + T/9";
  run(1.5f);
  EXPECT_NEAR(pigAt().x, 1, 1e-3f) << "the push carried it to the wall";
  EXPECT_FALSE(pig().playerInAnim) << "the wall gives the input back";
}

TEST_F(PortalTest, TheEntryAndTheRevealPlayTheirSoundsAndADeadAnimalMakesNoExitSound) {
  for (bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "dies in the passage" : "passes");
    // The level is loaded anew for each round, so the death round does not start from the state
    // the first round left.
    ASSERT_TRUE(engine.loadSceneNow(sceneName()));
    makePortals({6, 0, 2}, {4, 0, 7}, Portal::Direction::left);
    run(1.0f);
    ASSERT_TRUE(SoundManager::instance);
    AudioSource& in = *SoundManager::instance->asPortalIntro;
    AudioSource& out = *SoundManager::instance->asPortalExit;
    const uint64_t ins = in.playCount(), outs = out.playCount();
    slideIn("Right");
    EXPECT_EQ(in.playCount(), ins + 1) << "the entry";
    EXPECT_EQ(out.playCount(), outs);
    if (dies) pig().DeathPlayer(0);
    // This stops at 0.55 s, before the reveal at 0.6 s; the next 0.1 s crosses it.
    run(0.55f);
    EXPECT_EQ(out.playCount(), outs) << "before the reveal";
    run(0.1f);
    EXPECT_EQ(out.playCount(), outs + (dies ? 0 : 1)) << "at the reveal";
    EXPECT_EQ(in.playCount(), ins + 1);
  }
}

TEST_F(PortalTest, AnAnimalThatDiesOrWinsMeanwhileIsNotRevealedButThePartnerBoxComesBack) {
  struct Case {
    const char* name;
    std::function<void()> happens;
  };
  const Case cases[] = {
      {"dies", [this] { pig().DeathPlayer(0); }},
      // as when a sticky box paints the last mud square of an arcade level
      {"wins", [] { GameManager::instance->WinGame(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.loadSceneNow(sceneName()));
    makePortals({6, 0, 2}, {4, 0, 7}, Portal::Direction::left);
    run(1.0f);
    slideIn("Right");
    run(0.1f);
    c.happens();
    run(1.0f);
    EXPECT_FALSE(visible());
    EXPECT_NEAR(pigAt().x, 5.1f, 0.15f) << "still where it vanished";
    EXPECT_NEAR(pigAt().z, 2, 0.05f);
    EXPECT_TRUE(exit->myBx->enabled());
  }
}

TEST_F(PortalTest, APushThatFallsDuringAPauseWaitsForTheResume) {
  // The exit point is one cell above "Out", at z 7, and the wall is at z 11, so standing still and
  // having been pushed are easy to tell apart.
  makePortals({6, 0, 2}, {2, 0, 6}, Portal::Direction::up);
  run(1.0f);
  slideIn("Right");
  GameManager::instance->PauseGame(true);
  // The passage itself runs on during the pause: the animal is revealed, and only the push out of
  // the exit is held back.
  run(1.0f);
  EXPECT_TRUE(visible());
  EXPECT_NEAR(pigAt().z, 7, 0.05f) << "revealed at the exit, standing";
  GameManager::instance->PauseGame(false);
  run(1.0f);
  EXPECT_NEAR(pigAt().z, 11, 1e-3f) << "the resume sent it up to the wall";
}

TEST_F(PortalTest, ASwipeDuringThePassageDoesNothing) {
  makePortals({6, 0, 2}, {4, 0, 7}, Portal::Direction::left);
  run(1.0f);
  slideIn("Right");
  player.keys.push_back("Up");
  run(0.3f);
  // Row 2 is the row of the entry portal, so an obeyed "Up" would show as a larger z.
  EXPECT_NEAR(pigAt().z, 2, 0.05f);
  EXPECT_FALSE(visible());
}

// A hunter walking its trail through a portal comes out at the exit and heads for the point after
// the portal: the portal's point leaves the queue once.
TEST_F(PortalTest, AHunterPassesAndHeadsForThePointAfterThePortal) {
  // The exit point is (2, 0.5, 8), straight above the trail's third point (2, 0, 5), so walking on
  // from the exit leads directly to it.
  makePortals({6, 0, 5}, {2, 0, 9}, Portal::Direction::down);
  BoresHunter& hunter = addHunterPack(engine, {4, 0.5f, 5}, 1, [](BoresHunter& h) {
    h.activeAdd = false;
    h.active = true;  // awake, its body pushed by physics as after the first wall stop
    h.speed = 3;
    h.listPosTrans = {Vector3{4, 0, 5}, Vector3{6, 0, 5}, Vector3{2, 0, 5}, Vector3{7, 0, 3}};
  });
  SceneObject& wolf = hunter.object();
  hunter.myRB->setKinematic(false);
  float t = 0;
  // The whole trail lies at z 5 or lower, so reaching z 7 proves that the hunter came out of the
  // upper portal and did not walk there.
  for (; t < 2 && wolf.transform().position().z < 7; t += kFrame) engine.frame(kFrame);
  ASSERT_GE(wolf.transform().position().z, 7) << "never passed";
  EXPECT_NEAR(wolf.transform().position().x, 2, 0.3f);
  EXPECT_TRUE(samePosition(hunter.nextPosBores, Vector3{2, 0, 5})) << "heads for B, not past it";
  // Left are (2, 0, 5) and (7, 0, 3). Had the portal's point been taken off twice, one point would
  // remain and the hunter would head for (7, 0, 3).
  ASSERT_EQ(hunter.listPosTrans.size(), 2u);
}

// With T = 0.9 a hunter entering stands at the partner's exit 0.6 s after its entry, not before,
// and the partner's box, off from T/3, is back on T/6 after that, at 0.75 s.
TEST_F(PortalTest, AHunterIsPlacedAtTheExitAfterTwoThirdsAndThePartnerBoxReturnsASixthLater) {
  makePortals({6, 0, 5}, {2, 0, 9}, Portal::Direction::down);
  BoresHunter& hunter = addHunterPack(engine, {4, 0.5f, 5}, 1, [](BoresHunter& h) {
    h.activeAdd = false;
    h.active = true;
    h.speed = 3;
    h.listPosTrans = {Vector3{4, 0, 5}, Vector3{6, 0, 5}, Vector3{2, 0, 5}};
  });
  SceneObject& wolf = hunter.object();
  hunter.myRB->setKinematic(false);  // awake, pushed by physics, as after the first wall stop
  const Vector3 exitPoint = exit->object().find("Exit")->transform().position();
  // Frames until the entry portal starts its entry animation: the hunter touched it.
  for (float t = 0; t < 2 && state(entry) != "PortalEntrada"; t += kFrame) engine.frame(kFrame);
  ASSERT_EQ(state(entry), "PortalEntrada") << "the hunter never entered";
  // Frames after the one of the entry, two frames clear of each change at 60 frames a second.
  struct Moment {
    int frame;
    bool atExit;
    bool partnerBox;
  };
  int frames = 0;
  for (Moment m : {Moment{16, false, true}, Moment{20, false, false}, Moment{34, false, false},
                   Moment{38, true, false}, Moment{43, true, false}, Moment{47, true, true}}) {
    SCOPED_TRACE(m.frame);
    for (; frames < m.frame; ++frames) engine.frame(kFrame);
    const Vector3 at = wolf.transform().position();
    if (m.atExit) {
      EXPECT_NEAR(at.x, exitPoint.x, 0.2f);
      EXPECT_LT(at.z, exitPoint.z + 0.05f);
      EXPECT_GT(at.z, exitPoint.z - 0.6f) << "from the exit it walks down";
    } else {
      EXPECT_NEAR(at.z, 5, 0.3f) << "still by the entry";
    }
    EXPECT_EQ(exit->myBx->enabled(), m.partnerBox);
  }
}

}  // namespace
}  // namespace barn
