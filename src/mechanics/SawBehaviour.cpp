/*
 * Moves a saw blade in a straight line towards `nextPosition` and asks the parent's SawHandler for
 * a change of target on arrival. Movement needs an active blade, a handler with a path and a level
 * that is neither paused nor ended. SetActive may be called before the blade has started; the
 * animator is then told at start.
 */
#include "mechanics/SawBehaviour.h"

#include "game/GameManager.h"
#include "mechanics/SawHandler.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void SawBehaviour::reflect(TypeBuilder<SawBehaviour>& type) {
  type.field("myHandler", &SawBehaviour::myHandler)
      .field("myAnimator", &SawBehaviour::myAnimator)
      .field("nextPosition", &SawBehaviour::nextPosition)
      .field("active", &SawBehaviour::active)
      .field("speed", &SawBehaviour::speed)
      .field("hardSpeedMutiplie", &SawBehaviour::hardSpeedMutiplie)
      .operation("SetActive", &SawBehaviour::SetActive);
}

void SawBehaviour::onStart() {
  started_ = true;
  SceneObject* parent = object().parent();
  myHandler = parent ? parent->getComponent<SawHandler>() : nullptr;
  myAnimator = getComponent<Animator>();
  // The blade spins from the first frame whatever `active` says; a change made before then
  // follows it.
  if (Animator* animator = myAnimator.get()) animator->setBool("active", pendingAnimation_.value_or(true));
  pendingAnimation_.reset();
  const JsonLoad* save = JsonLoad::instance.get();
  // The factor is applied to the `speed` field itself, so from here on it holds the hard value.
  if (save && save->valores.dificuty == 1) speed *= hardSpeedMutiplie;
}

void SawBehaviour::onUpdate() {
  const GameManager* game = GameManager::instance.get();
  if ((game && (game->pauseGame || game->endGame)) || !active) return;
  SawHandler* handler = myHandler.get();
  if (!handler || !handler->hasPath()) return;
  Transform& place = transform();
  const Vector3 position = place.position();
  // The frame that finds the blade at its target only changes the target; movement resumes on the
  // next update.
  if (samePosition(position, nextPosition)) {
    handler->ChangeNextPosition();
    return;
  }
  place.setPosition(
      Vector3::moveTowards(position, nextPosition, speed * kUnitsPerSpeed * engine().time().deltaTime));
}

void SawBehaviour::SetActive(bool value) {
  if (value == active) return;
  active = value;
  // The animator is not looked up until onStart, so the wish is kept for it. The last change wins:
  // off and then on again before the start leaves the blade spinning.
  if (!started_) {
    pendingAnimation_ = value;
    return;
  }
  if (Animator* animator = myAnimator.get()) animator->setBool("active", value);
}

}  // namespace barn
