/*
 * Moves a shot blade along its direction factors and answers contacts with timed sequences: a
 * reversal at a reflector or cannon, or a break on anything else, the animal included. `block`
 * lets it move and reflectNoDestroy lets it react; a handled contact clears the latter before its
 * sequence starts, so one hit isn't answered twice. Reflections flip posNextx and posNextz, while
 * posOrigx and posOrigz keep the direction of the shot, from which a broken blade is restored
 * before it is hidden.
 */
#include "mechanics/SawProjectCannok.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/CannonAttack.h"
#include "mechanics/RelectCannon.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void SawProjectCannok::reflect(TypeBuilder<SawProjectCannok>& type) {
  type.field("speed", &SawProjectCannok::speed)
      .field("timeStaticReflect", &SawProjectCannok::timeStaticReflect)
      .field("timeDestroiAnim", &SawProjectCannok::timeDestroiAnim)
      .field("childSaw", &SawProjectCannok::childSaw)
      .field("block", &SawProjectCannok::block)
      .field("reflectNoDestroy", &SawProjectCannok::reflectNoDestroy)
      .field("posNextz", &SawProjectCannok::posNextz)
      .field("posNextx", &SawProjectCannok::posNextx)
      .field("posOrigz", &SawProjectCannok::posOrigz)
      .field("posOrigx", &SawProjectCannok::posOrigx)
      .field("myPersisteRotation", &SawProjectCannok::myPersisteRotation)
      .field("cannonAttack", &SawProjectCannok::cannonAttack)
      .field("myBx", &SawProjectCannok::myBx)
      .field("myAnim", &SawProjectCannok::myAnim)
      .field("myRb", &SawProjectCannok::myRb)
      .operation("SetPosSawX", &SawProjectCannok::SetPosSawX)
      .operation("SetPosSaZ", &SawProjectCannok::SetPosSaZ)
      .operation("SetSpeed", &SawProjectCannok::SetSpeed)
      .operation("CubeRotation", &SawProjectCannok::CubeRotation);
}

void SawProjectCannok::onStart() {
  lookUp();
}

void SawProjectCannok::lookUp() {
  // Later calls keep the references found by the first.
  if (lookedUp_) return;
  lookedUp_ = true;
  SceneObject* parent = object().parent();
  cannonAttack = parent ? parent->getComponent<CannonAttack>() : nullptr;
  childSaw = object().child(0);
  myAnim = getComponent<Animator>();
  myBx = getComponent<BoxCollider>();
  myRb = getComponent<RigidBody>();
}

void SawProjectCannok::onUpdate() {
  const GameManager* game = GameManager::instance.get();
  if (!block || (game && (game->pauseGame || game->endGame))) return;
  // The factors scale the step: at speed 4 and a frame of 0.02 s, a factor of 1 moves the blade
  // 0.08 units and a factor of 0 not at all.
  const float step = speed * engine().time().deltaTime;
  transform().translate(Vector3{step * static_cast<float>(posNextx), 0, step * static_cast<float>(posNextz)});
}

void SawProjectCannok::onContactBegin(const Contact& contact) {
  if (!reflectNoDestroy || !contact.other) return;
  SceneObject& other = *contact.other;
  if (other.name() == "ReflectCannon" || other.name() == "Cannon") {
    auto* reflector = other.getComponent<RelectCannon>();
    auto* cannon = other.getComponent<CannonAttack>();
    if (reflector || cannon) {
      // Cleared before the sequence starts: a second contact during the stop would start another
      // reversal, and two sign flips cancel out.
      reflectNoDestroy = false;
      if (reflector) {
        reflector->StartActiveColision(timeStaticReflect);
        // The heading is absolute, not added to the current one: with myPersisteRotation 90 a
        // reflector sets 270, and a cannon sets 90 again.
        turnVisibleBlade(myPersisteRotation + 180);
        startSequence(ReflectEnumSawReflect());
      }
      if (cannon) {
        cannon->CannonReflectSaw(timeStaticReflect);
        turnVisibleBlade(myPersisteRotation);
        startSequence(ReflectEnumSawCannon());
      }
      return;
    }
    // Named like a cannon or a reflector but neither: an obstacle like any other.
  }
  if (other.name() == "Player") {
    // Holds the blade where it met the animal. ReturnToPool undoes both this and the static flag,
    // so a change here needs its counterpart there.
    if (RigidBody* body = myRb.get()) body->setKinematic(true);
    object().setStatic(true);
    block = false;
    reflectNoDestroy = false;
    startSequence(DetroyAnimPlay());
    return;
  }
  block = false;
  reflectNoDestroy = false;
  startSequence(DestroyAnim());
}

void SawProjectCannok::SetPosSawX(int32_t x) {
  posNextx = x;
  posOrigx = x;
}

void SawProjectCannok::SetPosSaZ(int32_t z) {
  posNextz = z;
  posOrigz = z;
}

Sequence SawProjectCannok::ReflectEnumSawReflect() {
  // The blade stays hidden 0.1 s longer than the time given to the reflector: with
  // timeStaticReflect 0.3 it waits 0.4 s.
  return Reflect(timeStaticReflect + 0.1f);
}

Sequence SawProjectCannok::ReflectEnumSawCannon() {
  return Reflect(timeStaticReflect);
}

Sequence SawProjectCannok::Reflect(float stillFor) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->CanninRecive();
  if (SceneObject* visible = childSaw.get()) visible->setActive(false);
  setBox(false);
  block = false;
  co_await wait(stillFor);
  // Turned around while still stopped, so the first step after the wait already leads back; a
  // factor of 0 stays 0.
  posNextx = -posNextx;
  posNextz = -posNextz;
  if (SceneObject* visible = childSaw.get()) visible->setActive(true);
  setBox(true);
  block = true;
  // The box is on again while the blade is still beside what reversed it. Contacts stay ignored
  // for 0.05 s more, about 0.2 units of flight at speed 4, which gives it time to get clear.
  co_await wait(0.05f);
  reflectNoDestroy = true;
}

Sequence SawProjectCannok::DestroyAnim() {
  if (Animator* animator = myAnim.get()) animator->play("DestroiSerra");
  setBox(false);
  if (SoundManager* sound = SoundManager::instance.get()) sound->Explose();
  co_await wait(timeDestroiAnim);
  if (Animator* animator = myAnim.get()) animator->play("activated");
  if (CannonAttack* cannon = cannonAttack.get()) cannon->desabledFireRate = true;
  posNextx = posOrigx;
  posNextz = posOrigz;
  co_await wait(0.01f);
  block = true;
  reflectNoDestroy = true;
  setBox(true);
  // Hidden last, once flags, direction and box are again what the next shot needs.
  object().setActive(false);
}

Sequence SawProjectCannok::DetroyAnimPlay() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->Explose();
  setBox(false);
  if (Animator* animator = myAnim.get()) animator->play("DestroiSerra");
  co_await wait(timeDestroiAnim);
  if (Animator* animator = myAnim.get()) animator->play("activated");
  co_await wait(0.01f);
  // The blade goes back to the pool whole, so that a later shot flies; the cannon stays unarmed
  // (only a blade broken on an obstacle re-arms it).
  ReturnToPool();
}

// Restores whatever a hit may have changed, and not just what DetroyAnimPlay did, so it can also
// be called on a blade in the middle of a reflection.
void SawProjectCannok::ReturnToPool() {
  if (RigidBody* body = myRb.get()) body->setKinematic(false);
  object().setStatic(false);
  block = true;
  reflectNoDestroy = true;
  posNextx = posOrigx;
  posNextz = posOrigz;
  setBox(true);
  if (SceneObject* visible = childSaw.get()) {
    // A blade taken back during a reflection may still have its visible child hidden or turned by
    // 180 degrees.
    visible->setActive(true);
    turnVisibleBlade(myPersisteRotation);
  }
  object().setActive(false);
}

void SawProjectCannok::setBox(bool enabled) {
  if (BoxCollider* box = myBx.get()) box->setEnabled(enabled);
}

// Turns the child about the vertical, in degrees. The root keeps its own rotation, so the turn
// doesn't affect the way onUpdate moves the blade.
void SawProjectCannok::turnVisibleBlade(float heading) {
  if (SceneObject* visible = childSaw.get())
    visible->transform().setRotation(Quaternion::euler(0, heading, 0));
}

}  // namespace barn
