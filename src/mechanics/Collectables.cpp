/*
 * Deactivates its own object when something tagged "Player" enters its trigger.
 */
#include "mechanics/Collectables.h"

#include "platform/physics/Collider.h"

namespace barn {

void Collectables::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player")) object().setActive(false);
}

}  // namespace barn
