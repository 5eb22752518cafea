/*
 * Bounds the scene box in the light's frame and makes an orthographic projection of it. For an
 * orthographic camera the box is first narrowed in x and y to what the camera sees, while z keeps
 * the range of the whole scene so that casters outside the view still count. If the narrowing
 * leaves nothing, the whole scene is used.
 */
#include "platform/render/batching/ShadowFit.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/render/BoxBounds.h"

namespace barn {

Matrix4 fitShadow(const FrameScene& scene, const FrameCamera* camera, float aspect, Quaternion lightRotation,
                  float* span) {
  assert(scene.hasBounds);
  Matrix4 lightView = Matrix4::inverseRigid({0, 0, 0}, lightRotation);
  Vector3 lo = scene.boundsMin, hi = scene.boundsMax;
  Vector3 sceneMin{1e30f, 1e30f, 1e30f}, sceneMax{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) growBox(sceneMin, sceneMax, lightView.transformPoint(boxCorner(lo, hi, i)));
  Vector3 boxMin = sceneMin, boxMax = sceneMax;
  if (camera && camera->projection.orthographic) {
    Vector3 f = camera->forward, r = camera->right, up = camera->up;
    Vector3 eye = camera->position;
    float h = camera->projection.orthographicSize, w = h * aspect;
    // A camera looking almost level would meet the horizontal planes very far away or not at all,
    // so the scene's own box is kept.
    if (std::fabs(f.y) > 0.05f) {
      Vector3 viewMin{1e30f, 1e30f, 1e30f}, viewMax{-1e30f, -1e30f, -1e30f};
      // The four edges of the view, cut at the scene's lowest and highest heights, give eight
      // points that enclose all the camera sees between them.
      for (float planeY : {lo.y, hi.y})
        for (int c = 0; c < 4; ++c) {
          Vector3 origin = eye + r * (c & 1 ? w : -w) + up * (c & 2 ? h : -h);
          // Distance along the view to the plane: from y 10 to a plane at 0 with f.y -0.5, t is
          // 20.
          float t = (planeY - origin.y) / f.y;
          growBox(viewMin, viewMax, lightView.transformPoint(origin + f * t));
        }
      boxMin.x = std::max(boxMin.x, viewMin.x);
      boxMin.y = std::max(boxMin.y, viewMin.y);
      boxMax.x = std::min(boxMax.x, viewMax.x);
      boxMax.y = std::min(boxMax.y, viewMax.y);
      // The camera looks beside the scene: fit the whole scene.
      if (boxMin.x >= boxMax.x || boxMin.y >= boxMax.y) {
        boxMin = sceneMin;
        boxMax = sceneMax;
      }
    }
  }
  // Also keeps a flat scene from giving a box of no thickness, which the projection would divide
  // by.
  float margin = 0.5f;
  boxMin = boxMin - Vector3{margin, margin, margin};
  boxMax = boxMax + Vector3{margin, margin, margin};
  if (span) *span = std::max(boxMax.x - boxMin.x, boxMax.y - boxMin.y);
  return Matrix4::orthographic(boxMin.x, boxMax.x, boxMin.y, boxMax.y, boxMin.z, boxMax.z) * lightView;
}

}  // namespace barn
