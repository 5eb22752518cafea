/*
 * Reports a collider to the PhysicsWorld as it switches on and off, and works out which body it
 * moves with and what world box it fills; without a world the reports are skipped, but both
 * answers still come.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <limits>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void Collider::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->colliderEnabled(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->colliderDisabled(*this);
}

RigidBody* Collider::attachedRigidBody() const {
  // The body the simulation uses goes first; the scene is searched only when there is no world or
  // it names none.
  if (PhysicsWorld* world = PhysicsWorld::of(*this))
    if (RigidBody* body = world->simulatedBodyOf(*this)) return body;
  return RigidBody::nearestTo(object());
}

Bounds Collider::bounds() const {
  Vector3 center, size;
  localBox(center, size);
  const Transform& t = object().transform();
  constexpr float big = std::numeric_limits<float>::max();
  Vector3 lo(big, big, big), hi(-big, -big, -big);
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i pick the corner: i = 5 (binary 101) takes +x, -y, +z.
    Vector3 local = center + Vector3((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                     (i & 4 ? 0.5f : -0.5f) * size.z);
    Vector3 p = t.transformPoint(local);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace barn
