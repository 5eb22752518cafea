#pragma once

#include <cmath>

#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

namespace barn {

// Turns `place` about the vertical axis so that its forward direction comes closer to `way`
// (seen from above) by at most `maxRadians`. With no way to go (a point right under it) the
// facing stays as it is, never a flick back to +Z.
inline void turnInPlane(Transform& place, Vector3 way, float maxRadians) {
  if (way.x * way.x + way.z * way.z < kPositionEpsilon * kPositionEpsilon) return;
  const Vector3 forward = place.forward();
  const float current = std::atan2(forward.x, forward.z);
  const float wanted = std::atan2(way.x, way.z);
  float turn = std::remainder(wanted - current, 6.28318531f);
  if (turn > maxRadians) turn = maxRadians;
  if (turn < -maxRadians) turn = -maxRadians;
  const float heading = current + turn;
  place.setRotation(Quaternion::lookRotation(Vector3{std::sin(heading), 0, std::cos(heading)}));
}

}  // namespace barn
