#pragma once

namespace barn {
class TypeRegistry;

// Registers "RigidBody", "BoxCollider", "FixedJoint" and "ContactLog" with their content fields.
void registerPhysicsTypes(TypeRegistry& registry);
}  // namespace barn
