/*
 * Hands the registry the physics component classes, each under a name spelled like the class
 * itself. BoxCollider is the only kind of collider among them.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/Collider.h"
#include "platform/physics/ContactLog.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerPhysicsTypes(TypeRegistry& registry) {
  registry.addComponent<RigidBody>("RigidBody");
  registry.addComponent<BoxCollider>("BoxCollider");
  registry.addComponent<FixedJoint>("FixedJoint");
  registry.addComponent<ContactLog>("ContactLog");
}

}  // namespace barn
