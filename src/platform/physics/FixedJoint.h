#pragma once

#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

class b2Joint;

namespace barn {

// Holds the RigidBody of its own object fast to `connectedBody` (or, when that is empty or
// destroyed, to its place in the world), keeping the relative placement they had when the joint formed.
// The two joined bodies do not collide with each other.
class FixedJoint : public Component {
 public:
  Ref<RigidBody> connectedBody;

  // Whether the joint is in the simulation now (both bodies exist).
  bool formed() const { return joint_ != nullptr; }

  void onEnable() final;
  void onDisable() final;

  static void reflect(TypeBuilder<FixedJoint>& type) {
    type.field("connectedBody", &FixedJoint::connectedBody);
  }

 private:
  friend class BodySync;
  b2Joint* joint_ = nullptr;  // set while the joint is simulated
};

}  // namespace barn
