#pragma once

namespace barn {
class TypeRegistry;

// Registers "RigidBody", "BoxCollider" and "FixedJoint" with their content fields.
void registerPhysicsTypes(TypeRegistry& registry);
}  // namespace barn
