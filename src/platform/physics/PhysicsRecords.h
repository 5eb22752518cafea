#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace barn {

class Collider;
class FixedJoint;
class RigidBody;
class SceneObject;

// What the physics world keeps of each thing it simulates, next to the components themselves:
// the Box2D objects made for them and the state they were last placed from.

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  SceneObject* object = nullptr;
  BodyRecord* home = nullptr;  // the body its fixture sits on
  b2Fixture* fixture = nullptr;
  uint64_t chainVersion = 0;  // of its object's transform when its footprint was last built
  SceneObject* parent = nullptr;
  Vector3 center, size;
  bool trigger = false;
  int layer = 0;
};

struct BodyRecord {
  SceneObject* object = nullptr;
  Ref<SceneObject> objectRef;
  RigidBody* rigid = nullptr;  // nullptr: the static body of an object's colliders
  Ref<RigidBody> rigidRef;
  b2Body* body = nullptr;
  std::vector<ColliderRecord*> colliders;
  uint64_t chainVersion = 0;
  SceneObject* parent = nullptr;
  bool underBody = false;  // a simulated body is above it: it is carried along
  bool placedThisSync = false;
  bool reshapedThisSync = false;
  b2Vec2 syncedPosition;
  float syncedAngle = 0;
  Vector3 syncedWorldPosition;
  Quaternion syncedWorldRotation;
  bool kinematic = false, freeze = true;
  float mass = 1;
};

struct JointRecord {
  FixedJoint* component = nullptr;
  Ref<FixedJoint> ref;
  b2Joint* joint = nullptr;
  b2Body* a = nullptr;
  b2Body* b = nullptr;
};

// The record a fixture was made for.
inline ColliderRecord* recordOf(b2Fixture* fixture) {
  return reinterpret_cast<ColliderRecord*>(fixture->GetUserData().pointer);
}

}  // namespace barn
