/*
 * Keeps a body's velocity in step with Box2D, whose x,y plane stands for the scene's x,z plane,
 * and tells the physics world when the body is enabled or disabled.
 */
#include "platform/physics/RigidBody.h"

#include <box2d/box2d.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace barn {

Vector3 RigidBody::velocity() const {
  if (body_ && body_->GetType() == b2_dynamicBody) {
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, velocity_.y, v.y};
  }
  return velocity_;
}

void RigidBody::setVelocity(Vector3 velocity) {
  // Stored whatever the body type, because velocity() takes y from here, and x and z too while
  // there is no Box2D body or it is not dynamic.
  velocity_ = velocity;
  if (body_ && body_->GetType() == b2_dynamicBody) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.z));
}

void RigidBody::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->bodyEnabled(*this);
}

void RigidBody::onDisable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->bodyDisabled(*this);
}

RigidBody* RigidBody::nearestTo(const SceneObject& object) {
  // A disabled body does not end the search: the object's other components and then its parents
  // are still tried.
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->isActiveAndEnabled()) return body;
  return nullptr;
}

}  // namespace barn
