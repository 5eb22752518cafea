/*
 * Looks up the rotating cube two levels above at start, and deactivates the object in childs when
 * a collider tagged "Player" enters the sensor.
 */
#include "mechanics/CubeRotationChild.h"

#include "mechanics/CubeRotations.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void CubeRotationChild::reflect(TypeBuilder<CubeRotationChild>& type) {
  type.field("childs", &CubeRotationChild::childs)
      .field("cubeRoationParent", &CubeRotationChild::cubeRoationParent);
}

void CubeRotationChild::onStart() {
  SceneObject* parent = object().parent();
  // Either level may be missing; cubeRoationParent is then null.
  SceneObject* cube = parent ? parent->parent() : nullptr;
  cubeRoationParent = cube ? cube->getComponent<CubeRotations>() : nullptr;
}

void CubeRotationChild::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  if (SceneObject* hidden = childs.get()) hidden->setActive(false);
}

}  // namespace barn
