#pragma once

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

class b2Body;

namespace barn {

// A simulated body. Its colliders are the ones on its object and below it that have no
// nearer RigidBody of their own (one compound body).
//
// The simulation runs in the x,z plane: x and z of the velocity are simulated, y is kept as
// written (so "set x, keep the other components" works), and the body's height is left as
// its transform has it. A kinematic body moves only by its velocity or by code and pushes
// dynamic bodies without being pushed. Settings changed between steps take effect at the
// next physics step; the velocity takes effect at once.
class RigidBody : public Component {
 public:
  Vector3 velocity() const;
  void setVelocity(Vector3 velocity);

  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool kinematic) { isKinematic_ = kinematic; }
  // True by default: contacts do not turn the body (the animal must not spin).
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze) { freezeRotation_ = freeze; }
  // Must be positive; a bad value is reported and 1 is used.
  float mass() const { return mass_; }
  void setMass(float mass) { mass_ = mass; }

  void onEnable() final;
  void onDisable() final;

  // The nearest active and enabled RigidBody on `object` or above it, or nullptr.
  static RigidBody* nearestTo(const SceneObject& object);

  static void reflect(TypeBuilder<RigidBody>& type) {
    type.field("isKinematic", &RigidBody::isKinematic_)
        .field("freezeRotation", &RigidBody::freezeRotation_)
        .field("mass", &RigidBody::mass_)
        .field("velocity", &RigidBody::velocity_);
  }

 private:
  friend class BodySync;

  bool isKinematic_ = false;
  bool freezeRotation_ = true;
  float mass_ = 1.0f;
  Vector3 velocity_;        // the whole velocity until the body exists; y always
  b2Body* body_ = nullptr;  // set while the body is simulated
};

}  // namespace barn
