/*
 * Keeps a placement relative to the parent object and works out world values by recursing up the
 * parents on every call, with nothing cached. The world setters convert into the parent's space
 * and then go through the local setters, so version_ rises with them. setWorldFromSimulation does
 * the same conversion but writes the fields directly, which leaves version_ unchanged.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

namespace barn {

namespace {
const Transform* parentOf(const Transform& t) {
  SceneObject* parent = t.object().parent();
  return parent ? &parent->transform() : nullptr;
}
}  // namespace

void Transform::setLocalPosition(Vector3 position) {
  localPosition_ = position;
  ++version_;
}

void Transform::setLocalRotation(Quaternion rotation) {
  localRotation_ = rotation.normalized();
  ++version_;
}

void Transform::setLocalScale(Vector3 scale) {
  localScale_ = scale;
  ++version_;
}

Vector3 Transform::position() const {
  const Transform* parent = parentOf(*this);
  return parent ? parent->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 position) {
  const Transform* parent = parentOf(*this);
  setLocalPosition(parent ? parent->inverseTransformPoint(position) : position);
}

Quaternion Transform::rotation() const {
  const Transform* parent = parentOf(*this);
  return parent ? parent->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion rotation) {
  const Transform* parent = parentOf(*this);
  // World rotation is parent times local, so the parent's inverse has to multiply from the left;
  // quaternion products do not commute.
  setLocalRotation(parent ? parent->rotation().inverse() * rotation : rotation);
}

Vector3 Transform::lossyScale() const {
  const Transform* parent = parentOf(*this);
  return parent ? Vector3::scale(parent->lossyScale(), localScale_) : localScale_;
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
  Vector3 direction = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation and version_ stay
  // as they are.
  if (direction.sqrLength() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(direction, worldUp));
}

Vector3 Transform::transformPoint(Vector3 local) const {
  // Scale, then rotate, then move: unrotated, with scale 2 and localPosition_ (5, 0, 0), the point
  // (1, 0, 0) becomes (7, 0, 0).
  Vector3 inParent = localPosition_ + localRotation_ * Vector3::scale(localScale_, local);
  const Transform* parent = parentOf(*this);
  return parent ? parent->transformPoint(inParent) : inParent;
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
  const Transform* parent = parentOf(*this);
  Vector3 inParent = parent ? parent->inverseTransformPoint(world) : world;
  // Undoes transformPoint in reverse order, ancestors first: (7, 0, 0) less (5, 0, 0) is (2, 0,
  // 0), and dividing by scale 2 gives (1, 0, 0).
  Vector3 unrotated = localRotation_.inverse() * (inParent - localPosition_);
  // An axis scaled to zero has lost its coordinate, so it comes back as 0 instead of infinity or
  // NaN.
  auto safeDivide = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDivide(unrotated.x, localScale_.x), safeDivide(unrotated.y, localScale_.y),
          safeDivide(unrotated.z, localScale_.z)};
}

bool Transform::isWorldIdentity() const {
  for (const Transform* t = this; t; t = parentOf(*t))
    if (t->localPosition_ != Vector3::zero() || t->localRotation_ != Quaternion::identity() ||
        t->localScale_ != Vector3::one())
      return false;
  return true;
}

uint64_t Transform::chainVersion() const {
  uint64_t sum = version_;
  for (const Transform* t = parentOf(*this); t; t = parentOf(*t)) sum += t->version_;
  return sum;
}

void Transform::setWorldFromSimulation(Vector3 position, Quaternion rotation) {
  const Transform* parent = parentOf(*this);
  if (parent) {
    localPosition_ = parent->inverseTransformPoint(position);
    localRotation_ = (parent->rotation().inverse() * rotation).normalized();
  } else {
    localPosition_ = position;
    localRotation_ = rotation.normalized();
  }
}

}  // namespace barn
