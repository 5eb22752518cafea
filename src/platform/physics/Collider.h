#pragma once

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class RigidBody;
class PhysicsWorld;

// An axis-aligned box in world space.
struct Bounds {
  Vector3 center;
  Vector3 size;

  Vector3 min() const { return center - size * 0.5f; }
  Vector3 max() const { return center + size * 0.5f; }
  bool contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
};

// A solid or trigger volume of a scene object, simulated by the PhysicsWorld. Switching it
// off (setEnabled(false)), deactivating its object or destroying it takes it out of the
// simulation at once; whatever it was touching gets its end or exit notification then.
//
// It belongs to the nearest enabled RigidBody on its object or above it; with none, it is a
// static collider (moving a static collider by code is allowed: it is placed anew).
class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  // A trigger reports enter/stay/exit and never pushes; a solid reports contacts.
  void setTrigger(bool trigger) { isTrigger_ = trigger; }

  // The body this collider moves with: the nearest enabled RigidBody on its object or above
  // it, or nullptr for a static collider.
  RigidBody* attachedRigidBody() const;

  // The world-space box around the collider as placed by its transform now.
  Bounds bounds() const;

  // The box this collider occupies in its object's own space: centre and full size.
  virtual void localBox(Vector3& center, Vector3& size) const = 0;

  void onEnable() final;
  void onDisable() final;

 protected:
  bool isTrigger_ = false;
};

// A box collider: `size` (full extents) around `center`, both in the object's own space.
// Several may sit on one object.
class BoxCollider : public Collider {
 public:
  Vector3 size() const { return size_; }
  void setSize(Vector3 size) { size_ = size; }
  Vector3 center() const { return center_; }
  void setCenter(Vector3 center) { center_ = center; }

  void localBox(Vector3& center, Vector3& size) const override {
    center = center_;
    size = size_;
  }

  static void reflect(TypeBuilder<BoxCollider>& type) {
    type.field("size", &BoxCollider::size_)
        .field("center", &BoxCollider::center_)
        .field<bool>("isTrigger", &BoxCollider::isTrigger_);
  }

 private:
  Vector3 size_ = Vector3::one();
  Vector3 center_;
};

}  // namespace barn
