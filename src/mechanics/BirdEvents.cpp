/*
 * Plays the bird's animation and sound from the trigger's stay event, using one flag to fire once
 * per visit; the exit event rearms it.
 */
#include "mechanics/BirdEvents.h"

#include "audio/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "player/PlayerControl.h"

namespace barn {

void BirdEvents::reflect(TypeBuilder<BirdEvents>& type) {
  type.field("myAnimator", &BirdEvents::myAnimator);
}

void BirdEvents::onTriggerStay(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  PlayerControl* player = PlayerControl::instance.get();
  // While activeCollision is false the flag stays raised, so a later stay event in the same visit
  // can still fire.
  if (!player || !player->activeCollision || !blCollisionPlayer) return;
  if (myAnimator) myAnimator->play("birdAtivado");
  if (SoundManager* sound = SoundManager::instance.get()) sound->BirdUp();
  blCollisionPlayer = false;
}

void BirdEvents::onTriggerExit(Collider& other) {
  if (other.object().compareTag("Player")) blCollisionPlayer = true;
}

}  // namespace barn
