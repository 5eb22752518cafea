// What RenderSystem::collect copies out of the scenes for the backend: values that stay right
// without the scene at hand.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// No GL output: collecting needs none.
class FrameCollectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    renderer = &engine.addSystem<RenderSystem>(engine);
    engine.setActiveScene(std::make_unique<Scene>(engine, "Collect"));
  }
  Scene& scene() { return engine.activeScene(); }
  // Starts from an empty FrameScene each time, so a second call in a test shows the scene as it is
  // now, with nothing left from the first.
  FrameScene collect() {
    FrameScene out;
    renderer->collect(out);
    return out;
  }

  Engine engine;
  // Points at the system that the engine holds; set again in SetUp for each test.
  RenderSystem* renderer = nullptr;
};

TEST_F(FrameCollectTest, CamerasComeWithTheirPlacementProjectionAndClearingInDepthOrder) {
  SceneObject& rig = scene().createObject("Rig");
  rig.transform().setPosition({1, 2, 3});
  SceneObject& o = rig.createChild("Overlay Camera");
  o.transform().setLocalPosition({0, 8, 0});
  o.transform().setEulerAngles({90, 0, 0});
  Camera& top = o.addComponent<Camera>();
  // This camera is created first but has the higher depth, so finding it second in the frame shows
  // that cameras are sorted by depth and not by creation.
  top.depth = 2;
  top.clearFlags = CameraClear::DepthOnly;
  top.orthographicSize = 7;
  Camera& main = scene().createObject("Main Camera").addComponent<Camera>();
  main.depth = -1;
  main.orthographic = false;
  main.fieldOfView = 40;
  main.backgroundColor = {0.1f, 0.2f, 0.3f};
  FrameScene frame = collect();
  ASSERT_EQ(frame.cameras.size(), 2u);
  const FrameCamera& first = frame.cameras[0];
  EXPECT_FALSE(first.projection.orthographic);
  EXPECT_EQ(first.projection.fieldOfView, 40);
  EXPECT_EQ(first.background, (Color{0.1f, 0.2f, 0.3f}));
  EXPECT_TRUE(first.clearsColor);
  const FrameCamera& second = frame.cameras[1];
  // The rig's {1, 2, 3} plus the local {0, 8, 0} gives {1, 10, 3}.
  EXPECT_EQ(second.position, (Vector3{1, 10, 3})) << "the world position, parents included";
  // A turn of 90 degrees about x takes forward from +z to -y and up from +y to +z, while right
  // stays +x. The turned axes carry rounding errors, hence samePosition.
  EXPECT_TRUE(samePosition(second.forward, {0, -1, 0}));
  EXPECT_TRUE(samePosition(second.up, {0, 0, 1}));
  EXPECT_TRUE(samePosition(second.right, {1, 0, 0}));
  EXPECT_FALSE(second.clearsColor);
  EXPECT_EQ(second.projection.orthographicSize, 7);
  // The copy has to give the same matrix as the live camera. Both sides use the same aspect of
  // 0.5, and the sixteen elements are compared exactly.
  Matrix4 expected = top.projectionMatrix(0.5f) * top.viewMatrix();
  Matrix4 copied = second.projection.matrix(0.5f) * second.view;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copied.m[i], expected.m[i]) << i;
}

TEST_F(FrameCollectTest, TheBrightestEnabledLightIsCopied) {
  SceneObject& dim = scene().createObject("Dim");
  dim.addComponent<Light>().intensity = 0.5f;
  SceneObject& off = scene().createObject("Off");
  Light& disabled = off.addComponent<Light>();
  // Brighter than the sun's 1.5, so the light would win if disabled components were not left out.
  disabled.intensity = 9;
  disabled.setEnabled(false);
  SceneObject& sun = scene().createObject("Sun");
  sun.transform().setEulerAngles({90, 0, 0});
  Light& bright = sun.addComponent<Light>();
  bright.intensity = 1.5f;
  bright.shadows = ShadowMode::Hard;
  bright.shadowStrength = 0.3f;
  bright.ambientSky = {0.1f, 0.2f, 0.3f};
  FrameScene frame = collect();
  // Has to hold before the light is read below, as the frame may carry none.
  ASSERT_TRUE(frame.light);
  EXPECT_EQ(frame.light->intensity, 1.5f);
  EXPECT_EQ(frame.light->shadows, ShadowMode::Hard);
  EXPECT_EQ(frame.light->shadowStrength, 0.3f);
  EXPECT_EQ(frame.light->ambientSky, (Color{0.1f, 0.2f, 0.3f}));
  EXPECT_TRUE(samePosition(frame.light->direction, {0, -1, 0}));
  // The rotation and the direction are two copies of the same orientation and have to agree.
  EXPECT_TRUE(samePosition(frame.light->rotation * Vector3::forward(), frame.light->direction));
  // With the sun and the dim light inactive, only the disabled light remains, and it must not be
  // picked as a fallback.
  sun.setActive(false);
  dim.setActive(false);
  EXPECT_FALSE(collect().light) << "no light left";
}

TEST_F(FrameCollectTest, EffectsComeAsWorldPointsWithTheirLooksAndTheClock) {
  Material smoke;
  Texture puff(2, 2);
  smoke.texture = &puff;
  SceneObject& runner = scene().createObject("Runner");
  TrailRenderer& trail = runner.addComponent<TrailRenderer>();
  trail.startWidth = 0.6f;
  trail.material = &smoke;
  SceneObject& fountain = scene().createObject("Fountain");
  // Rate and burst are set while the object is inactive, because the system starts on waking and
  // would otherwise emit with its default settings.
  fountain.setActive(false);
  ParticleSystem& ps = fountain.addComponent<ParticleSystem>();
  ps.rate = 0;
  ps.burst = 3;
  ps.endSize = 0.7f;
  fountain.setActive(true);
  SceneObject& fence = scene().createObject("Fence");
  fence.transform().setPosition({10, 0, 0});
  LineRenderer& local = fence.addComponent<LineRenderer>();
  // The points are relative to the fence at x = 10, so collect has to move them into world space.
  local.worldSpace = false;
  local.points = {{0, 0, 0}, {0, 0, 1}};
  local.loop = true;
  // Three frames leave trail points at x = 0, 1 and 2 and let the burst particles age.
  for (int i = 0; i < 3; ++i) {
    runner.transform().setPosition({static_cast<float>(i), 0, 0});
    engine.frame(0.1f);
  }
  // Moved after the last frame, so the trail has no point here yet; only the head, read at collect
  // time, can show x = 5.
  runner.transform().setPosition({5, 0, 0});
  FrameScene frame = collect();
  EXPECT_DOUBLE_EQ(frame.time, engine.time().time);

  ASSERT_EQ(frame.trails.size(), 1u);
  const FrameTrail& t = frame.trails[0];
  ASSERT_EQ(t.pointCount, trail.points().size());
  // All trails share one trailPoints array, and each FrameTrail names its slice by firstPoint and
  // pointCount. Particles and line points are laid out the same way.
  for (size_t i = 0; i < t.pointCount; ++i) {
    EXPECT_EQ(frame.trailPoints[t.firstPoint + i].position, trail.points()[i].position);
    EXPECT_EQ(frame.trailPoints[t.firstPoint + i].time, trail.points()[i].time);
  }
  EXPECT_EQ(t.head, (Vector3{5, 0, 0})) << "where the object is now";
  EXPECT_EQ(t.startWidth, 0.6f);
  EXPECT_EQ(t.texture, &puff);

  ASSERT_EQ(frame.particleSystems.size(), 1u);
  const FrameParticles& p = frame.particleSystems[0];
  ASSERT_EQ(p.count, 3u);
  EXPECT_EQ(p.endSize, 0.7f);
  // No material was given to the fountain, so it has no texture; a null here is a normal value
  // that users of the frame have to expect.
  EXPECT_EQ(p.texture, nullptr);
  for (size_t i = 0; i < p.count; ++i) {
    EXPECT_EQ(frame.particles[p.first + i].position, ps.particles()[i].position);
    EXPECT_EQ(frame.particles[p.first + i].age, ps.particles()[i].age);
  }

  ASSERT_EQ(frame.lines.size(), 1u);
  ASSERT_EQ(frame.lines[0].pointCount, 2u);
  EXPECT_TRUE(frame.lines[0].loop);
  // Second point of the fence: {0, 0, 1} moved by {10, 0, 0} gives {10, 0, 1}.
  EXPECT_EQ(frame.linePoints[frame.lines[0].firstPoint + 1], (Vector3{10, 0, 1})) << "in world space";
  trail.material = nullptr;  // the material goes before the scene
}

}  // namespace
}  // namespace barn
