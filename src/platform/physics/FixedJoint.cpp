/*
 * Passes the joint's enabling and disabling on to the physics world, and does nothing without one.
 */
#include "platform/physics/FixedJoint.h"

#include "platform/physics/PhysicsWorld.h"

namespace barn {

void FixedJoint::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->jointEnabled(*this);
}

void FixedJoint::onDisable() {
  if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->jointDisabled(*this);
}

}  // namespace barn
