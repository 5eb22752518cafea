#pragma once

// Frame values made by hand, for testing the batching work without a scene or a GL context.
#include "platform/render/BoxBounds.h"
#include "platform/render/FrameScene.h"
#include "platform/render/Mesh.h"

namespace barn::render_test {

// `mesh` placed at `position`, scaled by `scale`, with its world box.
inline DrawItem itemAt(const Mesh& mesh, Vector3 position, Vector3 scale = {1, 1, 1}) {
  DrawItem d;
  d.mesh = &mesh;
  d.world = Matrix4::trs(position, Quaternion::identity(), scale);
  placeBox(d.world, mesh.boundsMin(), mesh.boundsMax(), d.boundsMin, d.boundsMax);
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
    growBox(scene.boundsMin, scene.boundsMax, d.boundsMin);
    growBox(scene.boundsMin, scene.boundsMax, d.boundsMax);
  }
}

}  // namespace barn::render_test
