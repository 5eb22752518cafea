#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/Math.h"

namespace barn {

class Transform;

// The level plane as Box2D sees it: world x,z is Box2D's x,y.

// Farther than any level reaches; bounds rays and empty outlines.
inline constexpr float kFarAway = 1.0e6f;

inline b2Vec2 planar(Vector3 v) {
  return {v.x, v.z};
}

inline bool finite(b2Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// The Box2D angle of a rotation: its turn about y, counter-clockwise in Box2D's x,y.
float bodyAngleOf(Quaternion q);

// Sets `shape` to the convex outline of eight corners (a box seen from above). False when the
// outline is too flat for Box2D to hold; `shape` is then untouched.
bool outlineShape(const b2Vec2 (&corners)[8], b2PolygonShape& shape);

// The footprint of a box (centre and full size in the space of `transform`) seen from above,
// expressed in `frame`. Tilted boxes give their true outline (up to six corners); a flat box
// becomes a sliver as thin as the simulation can hold.
void footprintShape(const Transform& transform, Vector3 center, Vector3 size, const b2Transform& frame,
                    bool trigger, b2PolygonShape& shape);

}  // namespace barn
