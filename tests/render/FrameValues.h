#pragma once

// Frame values made by hand, for testing the batching work without a scene or a GL context.
#include <algorithm>

#include "platform/render/FrameScene.h"
#include "platform/render/Mesh.h"

namespace barn::render_test {

// `mesh` placed at `position`, scaled by `scale`, with its world box.
inline DrawItem itemAt(const Mesh& mesh, Vector3 position, Vector3 scale = {1, 1, 1}) {
  DrawItem d;
  d.mesh = &mesh;
  d.world = Matrix4::trs(position, Quaternion::identity(), scale);
  Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  d.boundsMin = {1e30f, 1e30f, 1e30f};
  d.boundsMax = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    Vector3 p = d.world.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    d.boundsMin = {std::min(d.boundsMin.x, p.x), std::min(d.boundsMin.y, p.y), std::min(d.boundsMin.z, p.z)};
    d.boundsMax = {std::max(d.boundsMax.x, p.x), std::max(d.boundsMax.y, p.y), std::max(d.boundsMax.z, p.z)};
  }
  return d;
}

// A camera at `position` turned by `euler` degrees, as RenderSystem::collect would copy it.
inline FrameCamera cameraAt(Vector3 position, Vector3 euler, bool orthographic = true, float size = 5) {
  Quaternion q = Quaternion::euler(euler);
  FrameCamera c;
  c.position = position;
  c.forward = q * Vector3::forward();
  c.right = q * Vector3::right();
  c.up = q * Vector3::up();
  c.view = Matrix4::inverseRigid(position, q);
  c.projection.orthographic = orthographic;
  c.projection.orthographicSize = size;
  return c;
}

// 10 units above the origin looking down; +z is the top of the view.
inline FrameCamera topCamera(float size = 5) {
  return cameraAt({0, 10, 0}, {90, 0, 0}, true, size);
}

// Grows the scene's bounds to hold every item.
inline void fitBounds(FrameScene& scene) {
  scene.hasBounds = !scene.items.empty();
  if (!scene.hasBounds) return;
  scene.boundsMin = scene.items.front().boundsMin;
  scene.boundsMax = scene.items.front().boundsMax;
  for (const DrawItem& d : scene.items) {
    Vector3 &lo = scene.boundsMin, &hi = scene.boundsMax;
    lo = {std::min(lo.x, d.boundsMin.x), std::min(lo.y, d.boundsMin.y), std::min(lo.z, d.boundsMin.z)};
    hi = {std::max(hi.x, d.boundsMax.x), std::max(hi.y, d.boundsMax.y), std::max(hi.z, d.boundsMax.z)};
  }
}

}  // namespace barn::render_test
