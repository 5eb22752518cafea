/*
 * Turns swipes and arrow keys into slides along x or z and handles what the sliding animal runs
 * into. Each running frame judges the input first; an accepted direction raises one of four flags,
 * and ApplyMovement turns that flag into velocity in the same frame and in later ones until a wall
 * contact clears it. The flag activeCollision means "resting and steerable": ApplyMovement drops
 * it, the wall rule and RevivePlayer restore it. Pushes from outside bypass the flags and are
 * remembered in lastCallMyRB instead, so that a pause can resume them.
 */
#include "player/PlayerControl.h"

#include <fmt/format.h>

#include <cmath>

#include "ads/ADSMananger.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/CubeRotations.h"
#include "mechanics/FatherBoresHunter.h"
#include "mechanics/Portal.h"
#include "mechanics/StickyBoxBehaviour.h"
#include "mechanics/TimeCompeticao.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "persistence/SOPlayer.h"
#include "platform/animation/Animator.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

// Zero is no direction: lastMovePlayer and lastCallMyRB start at 0, and the switches on these
// codes fall through to a default that does nothing or faces yaw 0.
constexpr int32_t kUp = 1, kDown = 2, kRight = 3, kLeft = 4;
constexpr int kPlayerLayer = 9;
// A finger motion within about 25.8 degrees of an axis counts for that axis.
constexpr float kAxisCosine = 0.9f;

// Yaw in degrees about the y axis for the persona; 0 looks along +z, so right (+x) is 90 and left
// is -90.
float facingOf(int32_t code) {
  switch (code) {
    case kUp:
      return 0;
    case kDown:
      return 180;
    case kRight:
      return 90;
    case kLeft:
      return -90;
    default:
      return 0;
  }
}

// The manager's flags read as "not paused, not over" in a scene without a level manager.
GameManager* manager() {
  return GameManager::instance.get();
}

// Both boxes seen from above overlap (the level is played in the x,z plane).
bool overlapInPlane(const Bounds& a, const Bounds& b) {
  Vector3 aLo = a.min(), aHi = a.max(), bLo = b.min(), bHi = b.max();
  return aLo.x < bHi.x && bLo.x < aHi.x && aLo.z < bHi.z && bLo.z < aHi.z;
}

}  // namespace

// ActiveBuffGate is overloaded as a getter and a setter, so the setter has to be picked by an
// explicit cast when it is registered.
void PlayerControl::reflect(TypeBuilder<PlayerControl>& type) {
  type.field("speed", &PlayerControl::speed)
      .field("swipeDeadzone", &PlayerControl::swipeDeadzone)
      .field("swipeSensitivityText", &PlayerControl::swipeSensitivityText)
      .field("bxSizeColisionBox", &PlayerControl::bxSizeColisionBox)
      .field("mySO", &PlayerControl::mySO)
      .field("skinHemete", &PlayerControl::skinHemete)
      .operation("VelocityUp", &PlayerControl::VelocityUp)
      .operation("VelocityDown", &PlayerControl::VelocityDown)
      .operation("VelocityRight", &PlayerControl::VelocityRight)
      .operation("VelocityLeft", &PlayerControl::VelocityLeft)
      .operation("VelocityZeroPause", &PlayerControl::VelocityZeroPause)
      .operation("VelocityZero", &PlayerControl::VelocityZero)
      .operation("SetSpeedInPause", &PlayerControl::SetSpeedInPause)
      .operation("ComplitMoveCubeRotation", &PlayerControl::ComplitMoveCubeRotation)
      .operation("AddPositionPlayerInBoris", &PlayerControl::AddPositionPlayerInBoris)
      .operation("ActiveWin", &PlayerControl::ActiveWin)
      .operation("ActiveBuffGate", static_cast<void (PlayerControl::*)(bool)>(&PlayerControl::ActiveBuffGate))
      .operation("DeathPlayer", &PlayerControl::DeathPlayer)
      .operation("UiHudDeathPlayer", &PlayerControl::UiHudDeathPlayer)
      .operation("WinAnimationPlay", &PlayerControl::WinAnimationPlay)
      .operation("RevivePlayer", &PlayerControl::RevivePlayer)
      .operation("DesabledMyBoxs", &PlayerControl::DesabledMyBoxs)
      .operation("ClearTrailRenderer", &PlayerControl::ClearTrailRenderer)
      .operation("ActiveRenderer", &PlayerControl::ActiveRenderer)
      .operation("AddToSwipeSensitiity", &PlayerControl::AddToSwipeSensitiity);
}

// --- Set-up ---

void PlayerControl::onCreate() {
  claimInstance(instance, this);
  object().setLayer(kPlayerLayer);
  SceneObject* visible = object().child(0);
  if (visible) {
    // The child positions are a contract with the object's hierarchy: reordering the persona's
    // children would bind the wrong holders here without an error.
    psBackTrans = Ref<SceneObject>(visible->child(2));
    myFireTrail = Ref<SceneObject>(visible->child(5));
    if (SceneObject* meshHolder = visible->child(0)) {
      myMesh = Ref<MeshFilter>(meshHolder->getComponent<MeshFilter>());
      myMeshRenderer = Ref<MeshRenderer>(meshHolder->getComponent<MeshRenderer>());
    }
  } else {
    log().error("PlayerControl on '" + object().path() + "': the animal has no child 0 (persona)");
  }
}

void PlayerControl::onStart() {
  // RevivePlayer returns the animal to this x and z, so it must be read before anything moves the
  // body.
  firstPoistion = transform().position();
  myBx = Ref<BoxCollider>(getComponent<BoxCollider>());
  myAnim = Ref<Animator>(getComponent<Animator>());
  myRb = Ref<RigidBody>(getComponent<RigidBody>());
  myTrailTrans = Ref<SceneObject>(object().child(1));
  // Remembered before any slide shrinks the box, because the wall rule restores this size when the
  // animal comes to rest.
  if (myBx) bxSizeNormal = myBx->size();
  persona = Ref<SceneObject>(object().child(0));

  // Runs before mySO is tested below, so a look that is assigned during this call is still picked
  // up by SO_StartPlayer.
  if (ShopSistem* shop = ShopSistem::instance.get()) {
    shop->Start_SkinModify();
  } else {
    log().error("PlayerControl: the scene has no ShopSistem, the animal keeps its own look");
  }
  if (mySO && mySO->myMesh) SO_StartPlayer();

  // The trail components are searched only after SO_StartPlayer, since that call may have just
  // created them under these holders. With an empty holder the references stay null, and each
  // later use checks for that.
  if (psBackTrans)
    if (SceneObject* holder = psBackTrans->child(0))
      psTrail = Ref<ParticleSystem>(holder->getComponent<ParticleSystem>());
  if (myTrailTrans)
    if (SceneObject* holder = myTrailTrans->child(0))
      myTrailRederer = Ref<TrailRenderer>(holder->getComponent<TrailRenderer>());

  if (swipeSensitivityText) swipeSensitivityText->text = fmt::format("{}", swipeDeadzone);
}

// Dresses the animal from mySO, which the caller must have checked for null. The particle and
// trail templates are instantiated under their holders, where onStart then looks for child 0.
void PlayerControl::SO_StartPlayer() {
  if (myMesh) myMesh->mesh = mySO->myMesh;
  if (myMeshRenderer) myMeshRenderer->material = mySO->myMaterial;
  if (mySO->gopsBack && psBackTrans) instantiate(*mySO->gopsBack, psBackTrans.get());
  if (mySO->gotrTrail && myTrailTrans) instantiate(*mySO->gotrTrail, myTrailTrans.get());
  if (JsonLoad* save = JsonLoad::instance.get()) {
    int32_t skin = save->valores.actualSkin;
    // The saved index may not fit this list. The negative test comes first because casting -1 to
    // size_t would give a huge number; an index out of range just leaves the accessories as they
    // are.
    if (skin >= 0 && static_cast<size_t>(skin) < skinHemete.size())
      if (SceneObject* accessory = skinHemete[static_cast<size_t>(skin)].get()) accessory->setActive(true);
  }
}

// --- Every frame ---

void PlayerControl::onUpdate() {
  // Runs ahead of the pause test, so the resting animal is put back on its cell even while the
  // game is paused or over.
  SettleOnItsCell();
  // The direction flags are left alone here, so a slide begun by a swipe picks up again in the
  // first running frame after a pause.
  if (GameManager* gm = manager(); gm && (gm->pauseGame || gm->endGame)) return;
  if (playerInAnim) return;
  TouchInputsHandler();
  ArrowKeysHandler();
  // Must follow both input handlers: it lowers activeCollision in the frame a direction is
  // accepted, which keeps a second direction from being accepted during the slide.
  ApplyMovement();
}

// Drives the body for the raised flag. The flag is not cleared here, so the velocity is written
// again each running frame, and a slide slowed by friction or a pause regains its full speed.
void PlayerControl::ApplyMovement() {
  struct Drive {
    bool PlayerControl::*flag;
    int32_t code;
  };
  static constexpr Drive kDrives[] = {{&PlayerControl::blRight, kRight},
                                      {&PlayerControl::blLeft, kLeft},
                                      {&PlayerControl::blUp, kUp},
                                      {&PlayerControl::blDown, kDown}};
  for (const Drive& drive : kDrives) {
    if (!(this->*drive.flag)) continue;
    // Has to come before the velocity is set, so that the animal is off its device when it starts.
    // In later frames of the slide there is no parent and the call returns at once.
    ActiveAnimAndDesabledBoxStick();
    SetAxisVelocity(drive.code);
    activeCollision = false;
    inMove = true;
    if (psTrail) psTrail->play();
    lastMovePlayer = drive.code;
  }
}

// Writes one axis and keeps the other two. Speed left over on the other horizontal axis would
// therefore make the slide diagonal, which is why a bounce stops the body first.
void PlayerControl::SetAxisVelocity(int32_t code) {
  if (!myRb) return;
  // With speed 5 and a fixed step of 0.02 s this gives 5 x 100 x 0.02 = 10 units per second. The
  // step is used as a plain factor, so changing the physics rate changes the sliding speed too.
  float along = speed * 100.0f * engine().time().fixedDeltaTime;
  Vector3 v = myRb->velocity();
  switch (code) {
    case kUp:
      v.z = along;
      break;
    case kDown:
      v.z = -along;
      break;
    case kRight:
      v.x = along;
      break;
    case kLeft:
      v.x = -along;
      break;
    default:
      return;
  }
  myRb->setVelocity(v);
}

void PlayerControl::ActiveAnimAndDesabledBoxStick() {
  // A device the animal rides holds it as a child.
  SceneObject* device = object().parent();
  if (!device) return;
  if (StickyBoxBehaviour* box = device->getComponent<StickyBoxBehaviour>()) {
    box->ActiveAnimCol("bind");
    // The hunters get the position the animal leaves from, while it still rides the box.
    AddPositionPlayerInBoris();
    if (SoundManager* sound = SoundManager::instance.get()) sound->CsheepExit();
  }
  // A cube turned the animal with it: it leaves square to the grid.
  if (device->getComponent<CubeRotations>()) transform().setRotation(Quaternion::identity());
  // Detaching comes last because the steps above need the parent. Without it the device would go
  // on carrying the animal, and SettleOnItsCell would skip it.
  object().setParent(nullptr, true);
}

void PlayerControl::SettleOnItsCell() {
  // A wall stop against a body that is moving away (a travelling sticky box) snaps the animal
  // into a cell the body still overlaps for a moment; the physics then pushes the animal out by a
  // little. Once no device holds it and nothing drives it, it sits back on its cell.
  // Resting: stopped by a wall, and neither sliding, nor pushed (a push keeps `lastCallMyRB`
  // until its wall), nor held by a device.
  if (!activeCollision || playerInAnim || lastCallMyRB != 0 || blRight || blLeft || blUp || blDown) return;
  if (object().parent() || (myRb && myRb->velocity().length() > 1e-3f)) return;
  // The exact comparison is enough because SnapToGrid writes whole numbers: an animal at x = 3 is
  // left alone, one nudged to 2.97 is moved back to 3. It also avoids writing the position every
  // frame.
  const Vector3 p = transform().position();
  if (p.x == roundHalfToEven(p.x) && p.z == roundHalfToEven(p.z)) return;
  SnapToGrid();
}

void PlayerControl::SnapToGrid() {
  Vector3 p = transform().position();
  transform().setPosition({roundHalfToEven(p.x), p.y, roundHalfToEven(p.z)});
}

// --- Swipes ---

void PlayerControl::TouchInputsHandler() {
  const Input& input = engine().input();
  if (swipeFingerId) {
    const Touch* followed = nullptr;
    for (const Touch& t : input.touches())
      if (t.fingerId == *swipeFingerId) {
        followed = &t;
        break;
      }
    // The finger is gone from the list. This also frees the id after a touch on the interface,
    // whose Ended phase is never reached below because isSwiping is already false.
    if (!followed) {
      isSwiping = false;
      swipeFingerId.reset();
      return;
    }
    if (!isSwiping) return;
    // A finger that went down on a button belongs to the interface: tapping one is no swipe.
    if (const UiSystem* ui = engine().system<UiSystem>(); ui && ui->holdsFinger(followed->fingerId)) {
      isSwiping = false;
      return;
    }
    switch (followed->phase) {
      case TouchPhase::Ended:
        isSwiping = false;
        swipeFingerId.reset();
        currentTouchPosition = {};
        previousTouchPosition = {};
        break;
      case TouchPhase::Moved: {
        // Shift before storing the new point: the difference of the two is this frame's travel. At
        // the first move the old point is where the finger went down.
        previousTouchPosition = currentTouchPosition;
        currentTouchPosition = followed->position;
        float distance = 0;
        ValidadeWubboMovement({}, distance);
        break;
      }
      default:
        break;
    }
    return;
  }
  // Only adopts the finger; judging starts with its first Moved phase in a later frame.
  if (const Touch* first = input.touch(0)) {
    swipeFingerId = first->fingerId;
    previousTouchPosition = {};
    currentTouchPosition = first->position;
    isSwiping = true;
  }
}

// The result speaks only of the distance. It is true even when the motion was too slanted or the
// side was blocked and no direction was accepted.
bool PlayerControl::ValidadeWubboMovement(Vector2 /*swipeDirection*/, float& swipeDistance) {
  Vector2 d = currentTouchPosition - previousTouchPosition;
  swipeDistance = d.length();
  // The threshold grows with the frame time so that the same finger speed passes at any frame
  // rate: a deadzone of 0.5 asks for 0.5 pixels in a 0.02 s frame and 1 pixel in a 0.04 s frame.
  if (swipeDistance < swipeDeadzone * (engine().time().deltaTime * 50.0f)) return false;
  // A zero distance can get this far when the deadzone or the frame time is 0; the zero vector
  // then matches no axis and the division is avoided.
  Vector2 u = swipeDistance > 0 ? d / swipeDistance : Vector2{};
  // A step of (10, 4) has length 10.77 and u.x = 0.93, so it counts as right; (10, 6) gives 0.86
  // and counts as nothing. Two axes can't both reach 0.9 in a unit vector, so the order of the
  // tests does not matter.
  if (u.x >= kAxisCosine && blRightTrigger && activeCollision && !blRight)
    AcceptDirection(kRight);
  else if (u.x <= -kAxisCosine && blLeftTrigger && activeCollision && !blLeft)
    AcceptDirection(kLeft);
  else if (u.y >= kAxisCosine && blUpTrigger && activeCollision && !blUp)
    AcceptDirection(kUp);
  else if (u.y <= -kAxisCosine && blDownTrigger && activeCollision && !blDown)
    AcceptDirection(kDown);
  return true;
}

void PlayerControl::ArrowKeysHandler() {
  // One direction per frame: a swipe judged this frame wins over the keys.
  if (blRight || blLeft || blUp || blDown || !activeCollision) return;
  const Input& input = engine().input();
  if (input.keyDown("Right") && blRightTrigger)
    AcceptDirection(kRight);
  else if (input.keyDown("Left") && blLeftTrigger)
    AcceptDirection(kLeft);
  else if (input.keyDown("Up") && blUpTrigger)
    AcceptDirection(kUp);
  else if (input.keyDown("Down") && blDownTrigger)
    AcceptDirection(kDown);
}

// Only prepares the slide; the velocity follows in ApplyMovement. Callers check first that the
// animal rests and the side is free, since nothing is tested here.
void PlayerControl::AcceptDirection(int32_t code) {
  switch (code) {
    case kRight:
      blRight = true;
      break;
    case kLeft:
      blLeft = true;
      break;
    case kUp:
      blUp = true;
      break;
    case kDown:
      blDown = true;
      break;
    default:
      return;
  }
  if (myAnim) myAnim->setBool("Action", true);
  if (persona) persona->transform().setLocalEulerAngles({0, facingOf(code), 0});
  // The box takes its sliding size until a wall contact chooses the resting one.
  if (myBx) myBx->setSize(bxSizeColisionBox);
  // Starting from the exact cell centre keeps the slide in its row or column, as the cross axis is
  // not corrected on the way.
  SnapToGrid();
}

void PlayerControl::AddToSwipeSensitiity(int32_t x) {
  swipeDeadzone += static_cast<float>(x);
  if (swipeSensitivityText) swipeSensitivityText->text = fmt::format("{}", swipeDeadzone);
}

// --- Direct pushes ---

void PlayerControl::VelocityUp() {
  // One push sets the velocity once. With no flag raised, ApplyMovement does not renew it, and
  // lastCallMyRB is the only record from which SetSpeedInPause can start it again.
  SetAxisVelocity(kUp);
  if (persona) persona->transform().setLocalEulerAngles({0, facingOf(kUp), 0});
  if (myAnim) myAnim->setBool("Action", true);
  lastMovePlayer = lastCallMyRB = kUp;
}

void PlayerControl::VelocityDown() {
  SetAxisVelocity(kDown);
  if (persona) persona->transform().setLocalEulerAngles({0, facingOf(kDown), 0});
  if (myAnim) myAnim->setBool("Action", true);
  lastMovePlayer = lastCallMyRB = kDown;
}

void PlayerControl::VelocityRight() {
  SetAxisVelocity(kRight);
  if (persona) persona->transform().setLocalEulerAngles({0, facingOf(kRight), 0});
  if (myAnim) myAnim->setBool("Action", true);
  lastMovePlayer = lastCallMyRB = kRight;
}

void PlayerControl::VelocityLeft() {
  SetAxisVelocity(kLeft);
  if (persona) persona->transform().setLocalEulerAngles({0, facingOf(kLeft), 0});
  if (myAnim) myAnim->setBool("Action", true);
  lastMovePlayer = lastCallMyRB = kLeft;
}

// Stops the body but keeps the flags and lastCallMyRB, so the motion can be resumed.
void PlayerControl::VelocityZeroPause() {
  if (myRb) myRb->setVelocity(Vector3::zero());
}

void PlayerControl::VelocityZero() {
  if (myRb) myRb->setVelocity(Vector3::zero());
  // Unlike VelocityZeroPause, this also hides the visible animal, so it is no substitute for a
  // plain stop.
  if (persona) persona->setActive(false);
}

// Resuming repeats only a push, recorded in lastCallMyRB. A swiped slide needs no call, because
// its flag is still up and ApplyMovement restores the speed; at rest the code is 0 and nothing
// moves.
void PlayerControl::SetSpeedInPause(bool pause) {
  if (pause) {
    VelocityZeroPause();
    return;
  }
  switch (lastCallMyRB) {
    case kUp:
      VelocityUp();
      break;
    case kDown:
      VelocityDown();
      break;
    case kRight:
      VelocityRight();
      break;
    case kLeft:
      VelocityLeft();
      break;
    default:
      break;
  }
}

// --- Sticky boxes ---

void PlayerControl::AttachToStickyBox(SceneObject* parent, Vector3 side) {
  if (!parent) return;
  VelocityZeroPause();
  object().setParent(parent, true);
  transform().setLocalPosition(side);
  if (StickyBoxBehaviour* box = parent->getComponent<StickyBoxBehaviour>()) box->ActiveAnimCol("touch");
  VelocityZeroPause();
  // The final word on the place: a world offset from the box, so a turned or scaled parent does
  // not bend or stretch `side` as it would the local position set above.
  transform().setPosition(parent->transform().position() + side);
}

// --- Rotating cubes ---

void PlayerControl::RotationPlayer(float /*roationChild*/, SceneObject* cube) {
  // The body goes first because the persona is its child and would turn with it; the persona is
  // then aimed at the cube in world space.
  transform().setRotation(Quaternion::identity());
  if (!cube || !persona) return;
  persona->transform().setRotation(
      Quaternion::lookRotation(cube->transform().position() - transform().position()));
}

void PlayerControl::ComplitMoveCubeRotation(SceneObject* cube) {
  if (!cube) return;
  // A yaw of zero means the cube has not turned the animal, so its facing is kept.
  if (std::fabs(transform().eulerAngles().y) < 1e-5f) return;
  transform().setRotation(Quaternion::identity());
  Vector3 cubeAngles = cube->transform().eulerAngles();
  float yaw = cubeAngles.y;
  // The cube's yaw is sorted into quarter turns, each including its upper end: 90 gives a facing
  // of -90, 180 gives 180, 270 gives 90, and anything above gives 0. At yaw 0 the body is squared
  // but the persona keeps its facing.
  if (yaw <= 0) return;
  float facing = 0;
  if (yaw <= 90)
    facing = -90;
  else if (yaw <= 180)
    facing = 180;
  else if (yaw <= 270)
    facing = 90;
  else
    facing = 0;
  if (persona) persona->transform().setRotation(Quaternion::euler(cubeAngles.x, facing, cubeAngles.z));
}

// --- Side sensors, power-up, win flag ---

void PlayerControl::TriggerChild(int32_t numberChild, bool blTrigger) {
  switch (numberChild) {
    case 1:
      blRightTrigger = blTrigger;
      break;
    case 2:
      blLeftTrigger = blTrigger;
      break;
    case 3:
      blUpTrigger = blTrigger;
      break;
    case 4:
      blDownTrigger = blTrigger;
      break;
    default:
      break;
  }
}

void PlayerControl::ActiveWin() {
  win = true;
}

bool PlayerControl::ActiveBuffGate() {
  return activeBuff;
}

// The power-up trail and the two ordinary trails exclude each other, so all three holders are
// switched together.
void PlayerControl::ActiveBuffGate(bool buffReturn) {
  activeBuff = buffReturn;
  if (myFireTrail) myFireTrail->setActive(activeBuff);
  if (psBackTrans) psBackTrans->setActive(!activeBuff);
  if (myTrailTrans) myTrailTrans->setActive(!activeBuff);
}

// --- Contacts and triggers ---

void PlayerControl::onContactBegin(const Contact& contact) {
  SceneObject* other = contact.other;
  if (!other) return;
  if (other->compareTag("Wall")) {
    // Touching several wall pieces at nearly the same moment gives one sound: the flag stays down
    // until ImpactSfxCooldown raises it 0.1 s later.
    if (desabledImpactSfx) {
      if (SoundManager* sound = SoundManager::instance.get()) sound->ShockWall();
      desabledImpactSfx = false;
      startSequence(ImpactSfxCooldown());
    }
    if (!firstChock && FatherBoresHunter::instance) {
      FatherBoresHunter::instance->ActiveAllBoris();
      firstChock = true;
    }
    // Hands steering back. It works together with clearing the flags below: with a flag still
    // raised, the next ApplyMovement would drive the animal into the wall again.
    activeCollision = true;
    startSequence(InMove());
    if (playAnimChoque) playerInAnim = false;
    blRight = blLeft = blUp = blDown = false;
    // A push (the alien's bounce, a portal's exit) ends here too: resuming from a later pause
    // must not push the resting animal again.
    lastCallMyRB = 0;
    if (myAnim) myAnim->setBool("Action", false);
    if (myRb) myRb->setVelocity(Vector3::zero());
    if (psTrail) psTrail->stop();
    AddPositionPlayerInBoris();
    if (myBx) myBx->setSize(other->name() == "BlocoQueRoda" ? bxSizeColisionBox : bxSizeNormal);
    SnapToGrid();
  }
  if ((other->compareTag("Damage") || other->compareTag("Hunter")) && !win) {
    DeathPlayer(0);
    if (psTrail) psTrail->stop();
    if (TimeCompeticao* clock = TimeCompeticao::instance.get()) clock->DeathPlusPlus();
    if (sfxDeathPlayer) {
      if (SoundManager* sound = SoundManager::instance.get()) sound->LoseGame();
      sfxDeathPlayer = false;
    }
  }
  // The alien sends back an animal that runs into it. An animal at rest that the alien walks
  // into stays where it is (the alien is the one that stops): a push would leave it taking
  // swipes while it moves, and a swipe across the push would slide it diagonally.
  if (other->compareTag("ET") && !activeCollision) {
    VelocityZeroPause();
    if (psTrail) psTrail->stop();
    // Sends the animal back the way it came: moving right (3) it drops blRight and is pushed left.
    // The flag must fall first, or ApplyMovement would overwrite the push in the next frame.
    // Steering stays off until a wall is hit, and a second bounce works as well because the push
    // updates lastMovePlayer.
    switch (lastMovePlayer) {
      case kUp:
        blUp = false;
        VelocityDown();
        break;
      case kDown:
        blDown = false;
        VelocityUp();
        break;
      case kRight:
        blRight = false;
        VelocityLeft();
        break;
      case kLeft:
        blLeft = false;
        VelocityRight();
        break;
      default:
        break;
    }
  }
  if (other->compareTag("Portal")) {
    VelocityZeroPause();
    if (psTrail) psTrail->stop();
  }
  // A portal takes the animal only now, after every rule above: the wall rule must not hand the
  // input back to an animal that has vanished into the portal.
  if (Portal* portal = other->getComponent<Portal>(); portal && portal->isActiveAndEnabled())
    portal->PlayerEntry(*this);
}

void PlayerControl::onTriggerEnter(Collider& other) {
  // The side sensors belong to this body too, so their overlaps arrive here as well: only the
  // animal's own box entering the volume counts.
  bool bodyInside = false;
  for (BoxCollider* box : object().getComponents<BoxCollider>())
    if (!box->isTrigger() && box->isActiveAndEnabled() && overlapInPlane(box->bounds(), other.bounds()))
      bodyInside = true;
  // An overlap that involves just a side sensor ends here, so a goal or pickup in the neighbouring
  // cell is not taken early.
  if (!bodyInside) return;
  if (other.object().compareTag("Win")) {
    if (GameManager* gm = manager()) gm->WinGame();
  }
  if (other.object().compareTag("Colectable")) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->Colectables();
    ActiveBuffGate(true);
  }
}

void PlayerControl::AddPositionPlayerInBoris() {
  if (FatherBoresHunter* hunters = FatherBoresHunter::instance.get())
    hunters->AddPosBoresList(transform().position());
}

Sequence PlayerControl::ImpactSfxCooldown() {
  co_await wait(0.1f);
  desabledImpactSfx = true;
}

// Shortly after a wall stop the four sides are opened again, which drops blocks from the previous
// cell; a side walled in the new cell has to be blocked again through TriggerChild.
Sequence PlayerControl::InMove() {
  co_await wait(0.01f);
  inMove = false;
  blRightTrigger = blLeftTrigger = blUpTrigger = blDownTrigger = true;
}

// --- Death, win, revive ---

void PlayerControl::DesabledMyBoxs(bool active) {
  for (BoxCollider* box : object().getComponents<BoxCollider>()) box->setEnabled(active);
}

void PlayerControl::DeathPlayer(int32_t /*deathNumber*/) {
  if (myRb) myRb->setVelocity(Vector3::zero());
  // With the boxes off, the stunned body no longer collides while the death screen is up.
  DesabledMyBoxs(false);
  ActiveAnimAndDesabledBoxStick();
  if (SoundManager* sound = SoundManager::instance.get()) sound->DownVolMusic(true);
  GameManager* gm = manager();
  // Sub-stage 1 shows its own reload notice and passes 1.8 to AfterDeathSelectX; other sub-stages
  // open the death screen with its revive choices. Without a manager neither happens.
  if (gm && gm->intSubFases == 1) {
    gm->AfterDeathSelectX(1.8f);
    if (UIManager* ui = UIManager::instance.get())
      if (ui->deathStage1Reload) ui->deathStage1Reload->setActive(true);
  } else if (gm) {
    UiHudDeathPlayer();
  }
  if (gm) gm->endGame = true;
  if (myAnim) myAnim->play("Stunned");
  if (psTrail) psTrail->stop();
  // Together with endGame this locks the animal: no swipe or key is accepted, and SettleOnItsCell
  // leaves it where it fell until RevivePlayer raises the flag.
  activeCollision = false;
  blRight = blLeft = blUp = blDown = false;
  if (gm) gm->dead = true;
}

void PlayerControl::UiHudDeathPlayer() {
  UIManager* ui = UIManager::instance.get();
  if (!ui) {
    log().error("PlayerControl: the scene has no UIManager to show the death screen");
    return;
  }
  if (ui->uiDeathHud) ui->uiDeathHud->setActive(true);
  if (ui->txCoinAfterDeath)
    if (JsonLoad* save = JsonLoad::instance.get())
      ui->txCoinAfterDeath->text = std::to_string(save->valores.actualCoins);
  // The reload notice appears for the first death only; activeOneDeath is not reset by a revive.
  if (!activeOneDeath) {
    if (ui->deathStage2_3Reload) ui->deathStage2_3Reload->setActive(true);
    startSequence(HideDeathNoticeLater());
    activeOneDeath = true;
  }
  if (ui->uiInGame) ui->uiInGame->setActive(false);
  ADSMananger* ads = ADSMananger::instance.get();
  if (ads) ads->DestroyBannerAd();
  Device* device = engine().system<Device>();
  GameManager* gm = manager();
  // Offline, the ad buttons are disabled because no video could load. Online, a rewarded video is
  // requested unless boolNextLevel is set.
  if (device && !device->internetReachable())
    ui->DisableAdButtons();
  else if (ads && !(gm && gm->soLogoHoofrun && gm->soLogoHoofrun->boolNextLevel))
    ads->RequestRewardBasedVideo("PlayContinue");
}

Sequence PlayerControl::HideDeathNoticeLater() {
  co_await wait(2.0f);
  // The manager is looked up again after the wait, since the scene may have changed in those two
  // seconds.
  if (UIManager* ui = UIManager::instance.get())
    if (ui->deathStage2_3Reload) ui->deathStage2_3Reload->setActive(false);
}

void PlayerControl::WinAnimationPlay() {
  if (myAnim) myAnim->play("WinAimation");
  // Without a mud square in the level the last mud position was never written: the animal
  // stays where it won.
  if (GameManager* gm = manager(); gm && gm->lastSquadPositionSet) {
    Vector3 p = transform().position();
    transform().setPosition({gm->lastSquadPosition.x, p.y, gm->lastSquadPosition.z});
  }
  ActiveAnimAndDesabledBoxStick();
  if (myRb) myRb->setVelocity(Vector3::zero());
  // Switched off last, so the animal resting at the goal causes no further contacts.
  DesabledMyBoxs(false);
}

// Undoes what DeathPlayer locked: back to the start cell at the current height, boxes on, endGame
// off and steering open.
void PlayerControl::RevivePlayer() {
  Vector3 p = transform().position();
  transform().setPosition({firstPoistion.x, p.y, firstPoistion.z});
  if (psTrail) {
    // Clearing comes before playing, so particles from the place of death don't linger.
    psTrail->clear();
    psTrail->play();
  }
  if (myAnim) myAnim->play("idle");
  if (GameManager* gm = manager()) gm->endGame = false;
  if (UIManager* ui = UIManager::instance.get()) {
    if (ui->uiDeathHud) ui->uiDeathHud->setActive(false);
    ui->TimeAfterChoseZero();
  }
  DesabledMyBoxs(true);
  // Back at rest at the start: the four sides free, no direction driven or pushed; the sensors block
  // the walled sides again at the next physics step.
  if (myRb) myRb->setVelocity(Vector3::zero());
  if (myAnim) myAnim->setBool("Action", false);
  blRight = blLeft = blUp = blDown = false;
  lastCallMyRB = 0;
  blRightTrigger = blLeftTrigger = blUpTrigger = blDownTrigger = true;
  activeCollision = true;
  inMove = false;
  // Arms the losing sound again for the next death.
  sfxDeathPlayer = true;
}

void PlayerControl::ClearTrailRenderer() {
  if (myTrailRederer) myTrailRederer->clear();
}

void PlayerControl::ActiveRenderer(bool active) {
  if (myTrailRederer) myTrailRederer->setEnabled(active);
}

}  // namespace barn
