/*
 * Mirrors the player's presence in this trigger into the parent waterfall's `activeDeath` flag,
 * which the waterfall reads when it judges an entry.
 */
#include "mechanics/MecanicWatherFallChild.h"

#include "mechanics/MecanicWatherFall.h"
#include "platform/physics/Collider.h"

namespace barn {

void MecanicWatherFallChild::reflect(TypeBuilder<MecanicWatherFallChild>& type) {
  type.field("myMecanics", &MecanicWatherFallChild::myMecanics);
}

void MecanicWatherFallChild::onStart() {
  SceneObject* parent = object().parent();
  // Without a parent, or with one that has no waterfall component, the reference stays empty and
  // both trigger handlers do nothing.
  myMecanics = parent ? parent->getComponent<MecanicWatherFall>() : nullptr;
}

void MecanicWatherFallChild::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player") && myMecanics) myMecanics->activeDeath = true;
}

void MecanicWatherFallChild::onTriggerExit(Collider& other) {
  if (other.object().compareTag("Player") && myMecanics) myMecanics->activeDeath = false;
}

}  // namespace barn
