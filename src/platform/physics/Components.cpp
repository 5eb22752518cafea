/*
 * Ties the physics components to the engine's PhysicsWorld. Colliders, bodies and joints report
 * there when they switch on or off, and skip the report if the engine has no such system. Scene x
 * and z are Box2D's x and y, so vertical velocity is kept only in the component.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <limits>

#include "platform/physics/Collider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"

namespace barn {

namespace {
PhysicsWorld* worldOf(const Component& component) {
  return component.engine().system<PhysicsWorld>();
}
}  // namespace

// --- Collider ---

void Collider::onEnable() {
  if (PhysicsWorld* world = worldOf(*this)) world->colliderEnabled(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* world = worldOf(*this)) world->colliderDisabled(*this);
}

RigidBody* Collider::attachedRigidBody() const {
  if (PhysicsWorld* world = worldOf(*this))
    if (RigidBody* body = world->simulatedBodyOf(*this)) return body;
  // Climbs from the collider's own object, so the nearest active, enabled body wins and disabled
  // ones are passed over.
  for (const SceneObject* o = &object(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->isActiveAndEnabled()) return body;
  return nullptr;
}

Bounds Collider::bounds() const {
  Vector3 center, size;
  localBox(center, size);
  const Transform& t = object().transform();
  constexpr float big = std::numeric_limits<float>::max();
  // Starts inside out so that the first corner sets both ends.
  Vector3 lo(big, big, big), hi(-big, -big, -big);
  // Rotation can put any corner outermost: a 2 by 2 footprint turned 45 degrees about y spans
  // about 2.83 in x and z.
  for (int i = 0; i < 8; ++i) {
    Vector3 local = center + Vector3((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                     (i & 4 ? 0.5f : -0.5f) * size.z);
    Vector3 p = t.transformPoint(local);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

// --- RigidBody ---

Vector3 RigidBody::velocity() const {
  if (body_ && body_->GetType() == b2_dynamicBody) {
    b2Vec2 v = body_->GetLinearVelocity();
    // The simulation is flat, so y comes from the stored value.
    return {v.x, velocity_.y, v.y};
  }
  return velocity_;
}

void RigidBody::setVelocity(Vector3 velocity) {
  // Stored in full even with a dynamic body: (1, 5, 2) hands Box2D (1, 2), and velocity() takes
  // the 5 from here.
  velocity_ = velocity;
  if (body_ && body_->GetType() == b2_dynamicBody) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.z));
}

void RigidBody::onEnable() {
  if (PhysicsWorld* world = worldOf(*this)) world->bodyEnabled(*this);
}

void RigidBody::onDisable() {
  if (PhysicsWorld* world = worldOf(*this)) world->bodyDisabled(*this);
}

// --- FixedJoint ---

void FixedJoint::onEnable() {
  if (PhysicsWorld* world = worldOf(*this)) world->jointEnabled(*this);
}

void FixedJoint::onDisable() {
  if (PhysicsWorld* world = worldOf(*this)) world->jointDisabled(*this);
}

}  // namespace barn
