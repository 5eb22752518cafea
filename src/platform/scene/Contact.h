#pragma once

#include "platform/core/Math.h"

namespace barn {

class SceneObject;
class Collider;

// A contact between two solid colliders, as one of them sees it.
struct Contact {
  SceneObject* other = nullptr;       // the object whose collider was touched
  Collider* otherCollider = nullptr;  // the collider touched
  Collider* ownCollider = nullptr;    // this side's collider
  Vector3 point;                      // a contact point in world space (y = the body's height)
  Vector3 normal;                     // from this side towards the other, in the x,z plane
  Vector3 relativeVelocity;
};

}  // namespace barn
