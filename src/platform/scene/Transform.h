#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace barn {

class SceneObject;

// Placement of a scene object relative to its parent. World queries walk the parent chain.
// Every change made by code bumps a version, which lets physics notice teleports.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 position);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion rotation);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 scale);

  Vector3 position() const;
  void setPosition(Vector3 position);
  Quaternion rotation() const;
  void setRotation(Quaternion rotation);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
  // The product of the scales up the chain (exact for unrotated or uniformly scaled parents).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Turns so that forward points at `target` (world position).
  void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void translate(Vector3 worldDelta) { setPosition(position() + worldDelta); }
  void rotate(Vector3 localEulerDegrees) {
    setLocalRotation(localRotation_ * Quaternion::euler(localEulerDegrees));
  }

  Vector3 transformPoint(Vector3 local) const;
  Vector3 inverseTransformPoint(Vector3 world) const;
  // True when this transform and every ancestor stand at the origin, unturned, at scale one:
  // a child's world placement is then its local one.
  bool isWorldIdentity() const;
  Vector3 transformDirection(Vector3 local) const { return rotation() * local; }

  // Grows whenever this transform is changed by code (not by physics writing back).
  uint64_t version() const { return version_; }
  // Grows whenever this transform or any ancestor is changed by code.
  uint64_t chainVersion() const;

  // Used by physics to write simulated placement without counting as a teleport.
  void setWorldFromSimulation(Vector3 position, Quaternion rotation);

 private:
  SceneObject& owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  uint64_t version_ = 1;
};

}  // namespace barn
