#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class RigidBody;
class BoxCollider;
class Animator;
class ParticleSystem;
class TrailRenderer;
class MeshFilter;
class MeshRenderer;
class Text;
class SOPlayer;

// The barnyard animal: swipes become one of four directions, the body slides until a wall
// stops it and snaps it to the grid; hazards kill, the alien bounces it, the goal wins.
//
// Direction codes (lastMovePlayer, lastCallMyRB): 1 up (+z), 2 down (-z), 3 right (+x),
// 4 left (-x). Side sensors number their sides 1 right, 2 left, 3 up, 4 down.
//
// Expected hierarchy: the object "Player" (tag "Player") with this component, a rigid body,
// its box collider(s) and an animator; child 0 "persona" (the visible animal: its child 0
// holds the mesh, its child 2 the back particle holder whose child 0 plays the trail
// particles, its child 5 the power-up trail); child 1 the trail holder (its child 0 carries
// the trail); the four side sensors (TriggerPlayer) are grandchildren.
class PlayerControl : public Component {
 public:
  static inline Ref<PlayerControl> instance;

  // --- Movement and contacts ---
  float speed = 5;  // sliding speed = speed x 100 x fixed time step, units per second
  bool blRightTrigger = true, blLeftTrigger = true, blUpTrigger = true, blDownTrigger = true;
  bool blRight = false, blLeft = false, blUp = false, blDown = false;
  bool activeCollision = true;
  bool inMove = false;
  int32_t lastMovePlayer = 0;
  int32_t lastCallMyRB = 0;
  bool activeBuff = false;
  bool win = false;
  bool firstChock = false;
  bool desabledImpactSfx = true;
  bool playerInAnim = false;
  bool playAnimChoque = false;
  Ref<RigidBody> myRb;
  Ref<BoxCollider> myBx;
  Ref<Animator> myAnim;
  Ref<SceneObject> persona;
  Ref<ParticleSystem> psTrail;
  Vector3 bxSizeNormal;
  Vector3 bxSizeColisionBox{0.8f, 0.8f, 0.8f};
  Vector3 firstPoistion;
  Ref<SceneObject> psBackTrans;
  Ref<SceneObject> myTrailTrans;
  Ref<SceneObject> myFireTrail;

  // --- Swipes ---
  Vector2 currentTouchPosition;
  Vector2 previousTouchPosition;
  bool isSwiping = false;
  std::optional<int32_t> swipeFingerId;
  float swipeDeadzone = 0.5f;  // pixels per 1/50 s of frame time
  Ref<Text> swipeSensitivityText;

  // --- Look, death, win, revive ---
  SOPlayer* mySO = nullptr;
  std::vector<Ref<SceneObject>> skinHemete;
  Ref<MeshFilter> myMesh;
  Ref<MeshRenderer> myMeshRenderer;
  Ref<TrailRenderer> myTrailRederer;
  bool sfxDeathPlayer = true;
  bool activeOneDeath = false;

  static void reflect(TypeBuilder<PlayerControl>& type);

  // Direct pushes: set that axis' velocity, face that way, "Action" on; movement flags untouched.
  void VelocityUp();
  void VelocityDown();
  void VelocityRight();
  void VelocityLeft();
  void VelocityZeroPause();
  void VelocityZero();
  void SetSpeedInPause(bool pause);
  // A sticky box took the animal: it stops and rides one cell off the box along `side`.
  void AttachToStickyBox(SceneObject* parent, Vector3 side);
  void RotationPlayer(float roationChild, SceneObject* cube);
  void ComplitMoveCubeRotation(SceneObject* cube);
  // Hands the animal's position to the level's hunters, when there are any.
  void AddPositionPlayerInBoris();
  void TriggerChild(int32_t numberChild, bool blTrigger);
  void ActiveWin();
  bool ActiveBuffGate();
  void ActiveBuffGate(bool buffReturn);

  void DeathPlayer(int32_t deathNumber);
  void UiHudDeathPlayer();
  void WinAnimationPlay();
  void RevivePlayer();
  void DesabledMyBoxs(bool active);
  void ClearTrailRenderer();
  void ActiveRenderer(bool active);

  // Swipe judging: true when this frame's finger travel reached the threshold.
  bool ValidadeWubboMovement(Vector2 swipeDirection, float& swipeDistance);
  void AddToSwipeSensitiity(int32_t x);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;
  void onTriggerEnter(Collider& other) override;

 private:
  void TouchInputsHandler();
  // Desktop steering: the mouse arrives as finger 0 through the touch handler; the arrow
  // keys (and a gamepad's d-pad) accept a direction without a threshold.
  void ArrowKeysHandler();
  // Accepts a direction: sets its flag, "Action", facing, moving collider size and snap.
  void AcceptDirection(int32_t code);
  void ApplyMovement();
  // Leaves the device the animal rides (a sticky box, a rotating cube), if any.
  void ActiveAnimAndDesabledBoxStick();
  void SetAxisVelocity(int32_t code);
  void SnapToGrid();
  void SettleOnItsCell();
  void SO_StartPlayer();
  Sequence ImpactSfxCooldown();
  Sequence InMove();
  Sequence HideDeathNoticeLater();
};

}  // namespace barn
