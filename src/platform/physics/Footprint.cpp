#include "platform/physics/Footprint.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/scene/Transform.h"

namespace barn {

namespace {

// The turn about y of a rotation, in radians (yaw +90 degrees turns +z to +x).
float yawOf(Quaternion q) {
  Vector3 f = q * Vector3::forward();
  if (f.x * f.x + f.z * f.z > 1e-8f) return std::atan2(f.x, f.z);
  Vector3 r = q * Vector3::right();
  return std::atan2(-r.z, r.x);
}

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (counter-clockwise) of up to 8 points, dropping points closer than Box2D welds.
int convexHull(b2Vec2* points, int n, b2Vec2* hull) {
  std::sort(points, points + n, [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  b2Vec2 work[2 * b2_maxPolygonVertices + 2];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && cross(work[k - 2], work[k - 1], points[i]) <= 0) --k;
    work[k++] = points[i];
  }
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(work[k - 2], work[k - 1], points[i]) <= 0) --k;
    work[k++] = points[i];
  }
  int count = 0;
  const float weld = 4.0f * b2_linearSlop * b2_linearSlop;
  for (int i = 0; i < k - 1 && count < b2_maxPolygonVertices; ++i) {
    if (count > 0 && b2DistanceSquared(work[i], hull[count - 1]) < weld) continue;
    hull[count++] = work[i];
  }
  while (count > 1 && b2DistanceSquared(hull[count - 1], hull[0]) < weld) --count;
  return count;
}

float polygonArea(const b2Vec2* p, int n) {
  float area = 0;
  for (int i = 0; i < n; ++i) area += b2Cross(p[i], p[(i + 1) % n]);
  return 0.5f * area;
}

}  // namespace

float bodyAngleOf(Quaternion q) {
  // Box2D turns counter-clockwise in its x,y; seen as x,z that is the opposite of yaw.
  return -yawOf(q);
}

bool outlineShape(const b2Vec2 (&corners)[8], b2PolygonShape& shape) {
  b2Vec2 points[8];
  std::copy(std::begin(corners), std::end(corners), points);
  b2Vec2 hull[b2_maxPolygonVertices];
  int count = convexHull(points, 8, hull);
  if (count < 3 || !(polygonArea(hull, count) > 1e-6f)) return false;
  shape.Set(hull, count);
  return true;
}

void footprintShape(const Transform& transform, Vector3 center, Vector3 size, const b2Transform& frame,
                    bool trigger, b2PolygonShape& shape) {
  b2Vec2 corners[8];
  bool ok = true;
  for (int i = 0; i < 8; ++i) {
    Vector3 local = center + Vector3((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                     (i & 4 ? 0.5f : -0.5f) * size.z);
    corners[i] = b2MulT(frame, planar(transform.transformPoint(local)));
    ok = ok && finite(corners[i]);
  }
  if (!ok || !outlineShape(corners, shape)) {
    // A flat or empty box: a sliver as thin as the simulation can hold, around its outline.
    b2Vec2 lo(kFarAway, kFarAway), hi(-kFarAway, -kFarAway);
    for (b2Vec2 c : corners)
      if (finite(c)) {
        lo = b2Min(lo, c);
        hi = b2Max(hi, c);
      }
    if (lo.x > hi.x) lo = hi = b2Vec2(0, 0);
    float hx = std::max(0.5f * (hi.x - lo.x), b2_linearSlop);
    float hy = std::max(0.5f * (hi.y - lo.y), b2_linearSlop);
    shape.SetAsBox(hx, hy, 0.5f * (lo + hi), 0);
  }
  // Triggers test plain overlap of the box itself, without the solver's skin.
  if (trigger) shape.m_radius = 0;
}

}  // namespace barn
