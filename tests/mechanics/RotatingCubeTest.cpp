/*
 * Follows the animal into a rotating cube, through the quarter turn and out again, and checks what
 * the cube shares with the animal, its input and the hunters. The cube makes the animal its child
 * on contact, waits 0.2 s, turns, and notices on a later frame when the child has gone. The tests
 * drive this by key presses or by calling the cube's methods directly, stepping the engine in
 * frames of 0.02 s. The less regular cases are an early exit, a pause, a tilted cube, calls with
 * no animal inside, and a death during the turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/CubeRotations.h"
#include "mechanics/FatherBoresHunter.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/HunterPack.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 0.02f;

// The game's rotating cube template on the real level "FasesOficiais - 1A", east of the resting
// animal (4, 2): the animal's slide right ends against the cube's west side at (5, 2). A hunter
// controller with one sleeping wolf records the animal's resting points.
class RotatingCubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "cube");
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    engine.setInputSource(&input);
    wolf = &addHunterPack(engine, {7, 0.5f, 11}, 100);
    SceneObject& holder = engine.activeScene().createObject("Devices");
    // The cube is placed while its holder is inactive, so it first wakes at its final position
    // beside the animal's lane.
    holder.setActive(false);
    SceneObject& copy = instantiate(
        engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/RotatingCube.json"), &holder);
    copy.transform().setPosition(kCube);
    cube = copy.getComponent<CubeRotations>();
    holder.setActive(true);
    run(1.0f);  // the loading screen lifts
    // The animal is looked up once and the pointer kept, so these tests must not load another
    // scene afterwards.
    pig = engine.find("Player")->getComponent<PlayerControl>();
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
  }
  // Being inside is purely a matter of parenting: the cube's object is the direct parent of the
  // animal's.
  bool inside() { return pig->object().parent() == &cube->object(); }
  // Slides right into the cube; true once the animal is the cube's child.
  bool enter() {
    input.keys.push_back("Right");
    for (int i = 0; i < 50; ++i) {
      engine.frame(kFrame);
      // The loop stops on the first frame with the new parent, which gives the tests a fixed
      // moment to time the 0.2 s wait from. It gives up after 50 frames, one second.
      if (inside()) return true;
    }
    return false;
  }
  // Presses an arrow key and runs until the animal's move is over.
  void move(const std::string& key) {
    input.keys.push_back(key);
    float t = 0;
    do {
      engine.frame(kFrame);
      t += kFrame;
    } while (t < 3 && !moveIsOver(t));
  }
  std::string state(Animator* animator) { return animator->currentState(); }
  Animator* cubeAnimator() { return cube->myAnim.get(); }
  Vector3 pigPosition() { return pig->transform().position(); }

  static constexpr Vector3 kCube{6, 0.5f, 2};
  Engine engine;
  std::filesystem::path dataDir;
  ScriptedPlayer input;
  PlayerControl* pig = nullptr;
  CubeRotations* cube = nullptr;
  BoresHunter* wolf = nullptr;
};

TEST_F(RotatingCubeTest, TheCubeTakesTheAnimalInTurnsItRoundAndLetsItGoOnItsNextMove) {
  ASSERT_TRUE(SoundManager::instance);
  AudioSource& enterSound = *SoundManager::instance->asCubeRotateEnter;
  AudioSource& turnSound = *SoundManager::instance->asCubeRotateStay;
  AudioSource& exitSound = *SoundManager::instance->asCubeRotateExit;
  const uint64_t enters = enterSound.playCount(), turns = turnSound.playCount(),
                 exits = exitSound.playCount();
  ASSERT_TRUE(enter());
  EXPECT_EQ(enterSound.playCount(), enters + 1);
  EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 2})) << "stopped and snapped against the cube";
  // Taking the animal in and starting the visit are separate steps: the cube's own flags and
  // animations are checked one frame after the parenting.
  engine.frame(kFrame);
  EXPECT_FALSE(cube->stop);
  EXPECT_TRUE(cube->desabledChildCount);
  EXPECT_EQ(state(cube->animOtherCube.get()), "PlayColisionBox");
  EXPECT_FALSE(cube->myChild->activeSelf()) << "the side sensor hid the arrows";
  // With the frame above, this stops 0.18 s after the entry; the next 0.06 s reaches 0.24 s, so
  // the two checks enclose the 0.2 s wait.
  run(0.16f);
  EXPECT_EQ(state(cubeAnimator()), "Idle") << "the turn waits 0.2 s";
  run(0.06f);
  ASSERT_EQ(state(cubeAnimator()), "BoxRotation");
  EXPECT_TRUE(pig->playerInAnim) << "input suspended for the turn";
  const size_t pointsBefore = wolf->listPosTrans.size();

  // Half-way through the turn the animal swings round with the cube, one cell from its centre.
  run(0.24f);
  const float yaw = cube->transform().eulerAngles().y;
  // The yaw limits make sure that the check below happens in mid-turn. At 0 or 90 degrees a jump
  // from side to side could pass as well.
  ASSERT_GT(yaw, 10.0f);
  ASSERT_LT(yaw, 80.0f);
  EXPECT_TRUE(samePosition(pigPosition(), cube->transform().transformPoint({-1, 0, 0})));
  // The key is pressed while input is suspended, so the animal must still be the cube's child
  // afterwards.
  input.keys.push_back("Up");
  run(0.1f);
  EXPECT_TRUE(inside()) << "a move during the turn is ignored";

  run(0.5f);
  EXPECT_FALSE(pig->playerInAnim) << "input restored at the end of the turn";
  EXPECT_EQ(turnSound.playCount(), turns + 1);
  // The end of the turn is not the exit: the animal stays inside, and the exit sound waits until
  // it leaves.
  EXPECT_EQ(exitSound.playCount(), exits);
  // Seen from the centre (6, 2), the animal goes from one cell west, (5, 2), to one cell north,
  // (6, 3).
  EXPECT_TRUE(samePosition(pigPosition(), {6, 0.5f, 3})) << "carried a quarter turn, to the north side";
  ASSERT_EQ(wolf->listPosTrans.size(), pointsBefore + 1);
  EXPECT_TRUE(samePosition(wolf->listPosTrans.back(), {6, 0, 3})) << "the hunters get the new resting point";
  // The animal faces the cube, square to the grid, once the turn is over.
  EXPECT_NEAR(pig->transform().eulerAngles().y, 0, 1e-3f);
  // From the north side the cube lies south, hence a forward z of -1. The facing is on the model,
  // while the root keeps a yaw of 0.
  EXPECT_NEAR(pig->persona->transform().forward().z, -1, 1e-3f);

  input.keys.push_back("Up");
  // Leaving takes two frames: on the first the animal drops its parent, on the second the cube
  // finds it gone and runs its exit steps.
  engine.frame(kFrame);
  EXPECT_FALSE(inside());
  EXPECT_EQ(pig->object().parent(), nullptr);
  EXPECT_NEAR(pig->transform().eulerAngles().y, 0, 1e-3f) << "square to the grid again";
  engine.frame(kFrame);
  EXPECT_TRUE(cube->stop);
  EXPECT_FALSE(cube->desabledChildCount);
  EXPECT_EQ(state(cubeAnimator()), "Idle");
  EXPECT_EQ(state(cube->animOtherCube.get()), "PlayExitBox");
  EXPECT_TRUE(cube->myChild->activeSelf());
  EXPECT_EQ(exitSound.playCount(), exits + 1);
  float t = 0;
  while (t < 3 && !moveIsOver(t)) {
    engine.frame(kFrame);
    t += kFrame;
  }
  EXPECT_TRUE(samePosition(pigPosition(), {6, 0.5f, 11})) << "slid off north as usual";
}

TEST_F(RotatingCubeTest, AnAnimalPassingBesideTheCubeLeavesItsArrowsShown) {
  // North from (5, 1) along the cube's west side, through the cell a rider would rest in.
  move("Down");
  ASSERT_TRUE(samePosition(pigPosition(), {4, 0.5f, 1}));
  pig->transform().setPosition({5, 0.5f, 1});
  run(0.1f);
  input.keys.push_back("Up");
  for (float t = 0; t < 1.5f; t += kFrame) {
    engine.frame(kFrame);
    // Checked on each frame, because arrows hidden for a moment during the pass would be shown
    // again by the end.
    ASSERT_TRUE(cube->myChild->activeSelf()) << "at z " << pigPosition().z;
  }
  EXPECT_TRUE(cube->stop);
  EXPECT_FALSE(inside());
}

TEST_F(RotatingCubeTest, AMoveAwayBeforeTheTurnLeavesNothingBehindAndTheCubeWorksAgain) {
  ASSERT_TRUE(enter());
  engine.frame(kFrame);
  ASSERT_FALSE(cube->stop);
  const size_t pointsBefore = wolf->listPosTrans.size();
  AudioSource& turnSound = *SoundManager::instance->asCubeRotateStay;
  const uint64_t turns = turnSound.playCount();
  // The animal leaves only a few frames after entering, well inside the 0.2 s wait before the
  // turn.
  input.keys.push_back("Down");
  engine.frame(kFrame);
  ASSERT_FALSE(inside());
  engine.frame(kFrame);
  EXPECT_TRUE(cube->stop) << "the exit steps ran at once";
  EXPECT_TRUE(cube->myChild->activeSelf());

  run(0.2f);
  // Leaving does not cancel the waiting turn. It runs without a passenger, so its steps must not
  // suspend input, play the turn sound or add a hunter point.
  EXPECT_EQ(state(cubeAnimator()), "BoxRotation") << "the turn still comes, empty";
  EXPECT_FALSE(pig->playerInAnim);
  run(1.2f);
  EXPECT_FALSE(pig->playerInAnim);
  EXPECT_TRUE(samePosition(pigPosition(), {5, 0.5f, 1})) << "the animal went its way";
  // A point added by the empty turn as well would make the difference two.
  ASSERT_EQ(wolf->listPosTrans.size(), pointsBefore + 1) << "only its own wall stop";
  EXPECT_TRUE(samePosition(wolf->listPosTrans.back(), {5, 0, 1}));
  EXPECT_EQ(state(cubeAnimator()), "Idle") << "an empty turn ends at rest";
  EXPECT_EQ(turnSound.playCount(), turns) << "an empty turn is silent";

  // Back in the cube's lane, by hand, and in again.
  pig->transform().setPosition({4, 0.5f, 2});
  run(0.1f);
  ASSERT_TRUE(enter());
  run(0.3f);
  EXPECT_EQ(state(cubeAnimator()), "BoxRotation");
  EXPECT_TRUE(pig->playerInAnim) << "the second visit turns as the first";
}

TEST_F(RotatingCubeTest, AnAnimalTakenInDuringAPauseIsTurnedOnceThePauseEnds) {
  GameManager::instance->pauseGame = true;
  pig->transform().setPosition({5, 0.5f, 2});
  cube->AfilieitePlay(&pig->object());
  // Half a second is longer than the 0.2 s wait, so a wait that ran on during the pause would have
  // started the turn by now.
  run(0.5f);
  EXPECT_TRUE(cube->stop);
  EXPECT_EQ(state(cubeAnimator()), "Idle");
  GameManager::instance->pauseGame = false;
  engine.frame(kFrame);
  EXPECT_FALSE(cube->stop);
  // The wait is counted in full from the resume: the turn is there 0.22 s later, not at once.
  run(0.22f);
  EXPECT_EQ(state(cubeAnimator()), "BoxRotation");
}

// A cube tipped by its animation (pitch and roll as well as a turn) carries the animal's body
// with it, and the animal's model takes the cube's tilt when it settles after the move.
TEST_F(RotatingCubeTest, TheAnimalInsideFollowsTheCubesTiltAndSettlesWithIt) {
  GameManager::instance->pauseGame = true;  // no turn of its own meanwhile
  pig->transform().setPosition({5, 0.5f, 2});
  cube->AfilieitePlay(&pig->object());
  // Taken before the cube is tipped, this offset must stay the same; the expected world position
  // is the same offset put through the tilted transform.
  const Vector3 local = pig->transform().localPosition();
  cube->transform().setEulerAngles({6, 120, 4});
  run(0.2f);
  EXPECT_TRUE(samePosition(pigPosition(), cube->transform().transformPoint(local)))
      << pigPosition().x << " " << pigPosition().y << " " << pigPosition().z << " vs "
      << cube->transform().transformPoint(local).x << " " << cube->transform().transformPoint(local).y << " "
      << cube->transform().transformPoint(local).z;
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  // The limit allows a difference of about half a degree.
  EXPECT_GT(std::abs(Quaternion::dot(pig->transform().rotation(), cube->transform().rotation())), 0.99999f)
      << "the physics keeps the parent's pitch and roll on the body";
  pig->ComplitMoveCubeRotation(&cube->object());
  // The tilt moves from body to model: the root ends with a yaw of 0, while the model takes pitch
  // 6 and roll 4 and has the cube's yaw of 120 rounded to 180.
  EXPECT_NEAR(pig->transform().eulerAngles().y, 0, 1e-3f);
  const Vector3 settled = pig->persona->transform().eulerAngles();
  EXPECT_NEAR(settled.x, 6, 1e-2f);
  EXPECT_NEAR(settled.y, 180, 1e-2f) << "a cube yaw in (90, 180] gives 180";
  EXPECT_NEAR(settled.z, 4, 1e-2f);
}

TEST_F(RotatingCubeTest, TheTurnsHooksLeaveAnAnimalOutsideTheCubeAlone) {
  const Vector3 rest = pigPosition();
  const size_t pointsBefore = wolf->listPosTrans.size();
  auto hooks = [&] {
    cube->DesabledMovePlayer();
    cube->RoationPlayer(0);
    cube->AddNewPosHunter();
  };
  // The first round runs before the cube has been given a player, the second with one that is
  // known but not its child. Both must leave the animal alone.
  hooks();
  EXPECT_FALSE(pig->playerInAnim) << "before the animal ever touched the cube";
  cube->player = pig;
  // A yaw of 90 serves as a marker: if the turn's hook touched the model, this value would change.
  pig->persona->transform().setLocalEulerAngles({0, 90, 0});
  hooks();
  EXPECT_FALSE(pig->playerInAnim) << "known, but not inside";
  EXPECT_EQ(wolf->listPosTrans.size(), pointsBefore);
  EXPECT_NEAR(pig->persona->transform().eulerAngles().y, 90, 1e-3f);
  pig->playerInAnim = true;
  cube->ActiveMovePlayer();
  // The cube gives input back only to an animal it holds, so a portal's suspension, for instance,
  // survives this call.
  EXPECT_TRUE(pig->playerInAnim) << "another device's suspension is not this cube's to lift";
  pig->playerInAnim = false;
  EXPECT_TRUE(samePosition(pigPosition(), rest));
}

TEST_F(RotatingCubeTest, AnAnimalTakenOutMidTurnGetsItsInputBack) {
  ASSERT_TRUE(enter());
  // At 0.3 s the wait is over and the turn is under way, so the input is suspended by this very
  // cube.
  run(0.3f);
  ASSERT_TRUE(pig->playerInAnim);
  // Dying takes the animal out of whatever holds it.
  pig->DeathPlayer(0);
  ASSERT_FALSE(inside());
  // The cube needs this frame to find its child gone. Its exit steps must then restore the input,
  // since the turn can no longer do it for this animal.
  engine.frame(kFrame);
  EXPECT_TRUE(cube->stop);
  EXPECT_FALSE(pig->playerInAnim);
}

}  // namespace
}  // namespace barn
