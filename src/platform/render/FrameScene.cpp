/*
 * Builds a camera's projection matrix and empties the frame's data for reuse.
 */
#include "platform/render/FrameScene.h"

namespace barn {

Matrix4 CameraProjection::matrix(float aspect) const {
  if (orthographic) {
    // Both are half sizes: size 5 at aspect 1.6 shows x from -8 to 8 and y from -5 to 5.
    float h = orthographicSize, w = orthographicSize * aspect;
    return Matrix4::orthographic(-w, w, -h, h, nearClip, farClip);
  }
  return Matrix4::perspective(fieldOfView, aspect, nearClip, farClip);
}

// A member added to FrameScene must be reset here too, or its value carries over into the next
// frame.
void FrameScene::clear() {
  items.clear();
  light.reset();
  cameras.clear();
  trails.clear();
  trailPoints.clear();
  particleSystems.clear();
  particles.clear();
  lines.clear();
  linePoints.clear();
  time = 0;
  hasBounds = false;
  boundsMin = boundsMax = {};
}

}  // namespace barn
