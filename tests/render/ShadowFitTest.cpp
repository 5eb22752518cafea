// The shadow map's view box: it must hold every caster the camera can see the shadow of, and
// spend its texels on what the camera sees.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/BoxBounds.h"
#include "platform/render/batching/ShadowFit.h"
#include "render/FrameValues.h"

namespace barn::render_test {
namespace {

bool insideClip(const Matrix4& m, Vector3 p) {
  Vector3 c = m.projectPoint(p);
  return c.x > -1 && c.x < 1 && c.y > -1 && c.y < 1 && c.z > -1 && c.z < 1;
}

// A 40 x 40 floor with a box standing on it, lit straight from above.
class ShadowFitTest : public ::testing::Test {
 protected:
  ShadowFitTest() {
    scene.items.push_back(itemAt(*cube, {0, -0.05f, 0}, {40, 0.1f, 40}));
    scene.items.push_back(itemAt(*cube, {3, 1, 3}, {1, 2, 1}));
    fitBounds(scene);
  }
  bool holdsTheWholeScene(const Matrix4& m) const {
    for (int i = 0; i < 8; ++i)
      if (!insideClip(m, boxCorner(scene.boundsMin, scene.boundsMax, i))) return false;
    return true;
  }

  std::unique_ptr<Mesh> cube = Mesh::box();
  FrameScene scene;
  Quaternion downwards = Quaternion::euler(90, 0, 0);
  float aspect = 90.0f / 160.0f;
};

TEST_F(ShadowFitTest, APerspectiveViewGetsTheWholeScene) {
  FrameCamera camera = cameraAt({0, 4, -7}, {30, 0, 0}, false);
  float span = 0;
  Matrix4 m = fitShadow(scene, &camera, aspect, downwards, &span);
  EXPECT_TRUE(holdsTheWholeScene(m));
  EXPECT_FLOAT_EQ(span, 41) << "the scene's 40 units and half a unit of margin on each side";
}

TEST_F(ShadowFitTest, AnOrthographicViewGetsWhatItSees) {
  FrameCamera camera = topCamera(2);  // sees 2.25 x 4 units around the origin
  float span = 0;
  Matrix4 m = fitShadow(scene, &camera, aspect, downwards, &span);
  EXPECT_FLOAT_EQ(span, 5);
  for (Vector3 seen : {Vector3{-1.1f, 0, -1.9f}, Vector3{1.1f, 0, 1.9f}, Vector3{1.1f, -0.1f, -1.9f}})
    EXPECT_TRUE(insideClip(m, seen)) << seen.x << ", " << seen.z;
  EXPECT_FALSE(insideClip(m, {3, 2, 3})) << "the box out of view takes no texels";
  EXPECT_TRUE(insideClip(m, {0, 2, 0})) << "along the light, casters as high as the box still count";
}

TEST_F(ShadowFitTest, AViewBesideTheSceneFallsBackToTheWholeScene) {
  FrameCamera camera = cameraAt({100, 10, 0}, {90, 0, 0}, true, 2);
  float span = 0;
  Matrix4 m = fitShadow(scene, &camera, aspect, downwards, &span);
  EXPECT_TRUE(holdsTheWholeScene(m));
  EXPECT_FLOAT_EQ(span, 41);
}

}  // namespace
}  // namespace barn::render_test
