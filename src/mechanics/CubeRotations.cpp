/*
 * Carries the animal by making it a child of the cube, and tells its arrival and departure from
 * the child count. A contact reparents the animal; the next update outside a pause sees the extra
 * child, leaves idle and starts the delayed turn. When the count falls back, the update resets the
 * cube and returns any input it had suspended. The hooks in between act through rider(), so they
 * do nothing once the animal is out.
 */
#include "mechanics/CubeRotations.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

namespace barn {

void CubeRotations::reflect(TypeBuilder<CubeRotations>& type) {
  type.field("stop", &CubeRotations::stop)
      .field("animOtherCube", &CubeRotations::animOtherCube)
      .field("desabledChildCount", &CubeRotations::desabledChildCount)
      .field("childCountPersist", &CubeRotations::childCountPersist)
      .field("player", &CubeRotations::player)
      .field("myChild", &CubeRotations::myChild)
      .field("myAnim", &CubeRotations::myAnim)
      .operation("ReturnFirstPos", &CubeRotations::ReturnFirstPos)
      .operation("DesabledMovePlayer", &CubeRotations::DesabledMovePlayer)
      .operation("ActiveMovePlayer", &CubeRotations::ActiveMovePlayer)
      .operation("RoationPlayer", &CubeRotations::RoationPlayer)
      .operation("ActivesfxCubeRotation", &CubeRotations::ActivesfxCubeRotation)
      .operation("AddNewPosHunter", &CubeRotations::AddNewPosHunter);
}

void CubeRotations::onStart() {
  myAnim = getComponent<Animator>();
  // The baseline for every later comparison, so it must be taken before an animal is inside: with
  // 3 children of its own, the cube reads 4 as occupied. Adding or removing a permanent child
  // later would break the test.
  childCountPersist = static_cast<int32_t>(object().childCount());
  myChild = object().child(0);
}

void CubeRotations::onContactBegin(const Contact& contact) {
  if (!contact.otherCollider) return;
  // The animal's body, wherever on it the touched collider sits.
  RigidBody* body = contact.otherCollider->attachedRigidBody();
  SceneObject& animal = body ? body->object() : contact.otherCollider->object();
  if (!animal.compareTag("Player")) return;
  if (!player) player = animal.getComponent<PlayerControl>();
  AfilieitePlay(&animal);
  if (SoundManager* sound = SoundManager::instance.get()) sound->CubeRotateEnter();
}

void CubeRotations::AfilieitePlay(SceneObject* playerObject) {
  if (playerObject) playerObject->setParent(&object(), true);
}

void CubeRotations::onUpdate() {
  const auto children = static_cast<int32_t>(object().childCount());
  const GameManager* game = GameManager::instance.get();
  // A side sensor also meets an animal that only passes by, one cell off the side where a rider
  // rests: while the cube is empty and idle its first child stays shown.
  if (stop && children == childCountPersist)
    if (SceneObject* shown = myChild.get(); shown && !shown->activeSelf()) shown->setActive(true);
  // An animal that arrives during a pause stays a child, and its turn starts on the first update
  // after the pause.
  if (children > childCountPersist && stop && !(game && (game->endGame || game->pauseGame))) {
    if (Animator* companion = animOtherCube.get()) companion->play("PlayColisionBox");
    startSequence(ActiveAnim());
    // Clearing stop keeps the following updates from starting the turn again; desabledChildCount
    // arms the departure branch below.
    stop = false;
    desabledChildCount = true;
  }
  // Runs once for each visit, since leaveIdle clears desabledChildCount.
  if (children == childCountPersist && desabledChildCount) {
    ReturnFirstPos();
    if (Animator* own = myAnim.get()) own->play("Idle");
    if (Animator* companion = animOtherCube.get()) companion->play("PlayExitBox");
    if (SoundManager* sound = SoundManager::instance.get()) sound->CubeRotateExit();
    leaveIdle();
    // An animal taken out mid-turn (its death) gets its input back.
    if (suspendedRider_) {
      if (PlayerControl* animal = player.get()) animal->playerInAnim = false;
      suspendedRider_ = false;
    }
  }
}

// Despite the name, this puts the cube back into its idle state: stop is true again and the first
// child is shown.
void CubeRotations::leaveIdle() {
  stop = true;
  if (SceneObject* shown = myChild.get()) shown->setActive(true);
  desabledChildCount = false;
}

Sequence CubeRotations::ActiveAnim() {
  co_await wait(kTurnDelay);
  if (Animator* own = myAnim.get()) own->play("BoxRotation");
}

// Does nothing while an animal is inside, so a call during a ride cannot reset the cube: with a
// baseline of 3, a count of 4 returns at once.
void CubeRotations::ReturnFirstPos() {
  if (static_cast<int32_t>(object().childCount()) != childCountPersist) return;
  if (Animator* own = myAnim.get()) own->play("Idle");
  leaveIdle();
}

// The player reference outlives the visit, so the parent check decides whether the animal is in
// this cube now.
PlayerControl* CubeRotations::rider() const {
  PlayerControl* animal = player.get();
  return animal && animal->object().parent() == &object() ? animal : nullptr;
}

void CubeRotations::DesabledMovePlayer() {
  if (PlayerControl* animal = rider()) {
    animal->playerInAnim = true;
    // Records that this cube took the input away, so onUpdate gives back only what was suspended
    // here.
    suspendedRider_ = true;
  }
}

void CubeRotations::ActiveMovePlayer() {
  if (PlayerControl* animal = rider()) {
    animal->playerInAnim = false;
    suspendedRider_ = false;
  }
}

// The hook's argument is ignored; the animal gets 0 and this cube.
void CubeRotations::RoationPlayer(float /*rotation*/) {
  if (PlayerControl* animal = rider()) animal->RotationPlayer(0, &object());
}

void CubeRotations::ActivesfxCubeRotation() {
  if (!rider()) return;
  if (SoundManager* sound = SoundManager::instance.get()) sound->CubeRotateStay();
}

// An animal that left before the hook fires adds no point from here.
void CubeRotations::AddNewPosHunter() {
  if (PlayerControl* animal = rider()) animal->AddPositionPlayerInBoris();
}

}  // namespace barn
