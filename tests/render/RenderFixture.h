#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Overlay2D.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"

namespace barn::render_test {

// A small scene drawn offscreen: a camera looking straight down at the origin from above, a
// light, and helpers to add coloured boxes. Skips when the machine has no GL at all.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    engine = std::make_unique<Engine>();
    engine->screen().width = 90;
    engine->screen().height = 160;
    overlay = &engine->addSystem<Overlay2D>();
    renderer = &engine->addSystem<RenderSystem>(*engine);
    std::string error;
    if (!attachOutput(&error)) GTEST_SKIP() << "no GL output: " << error;
    auto scene = std::make_unique<Scene>(*engine, "RenderTest");
    sceneRaw = scene.get();
    engine->setActiveScene(std::move(scene));
  }
  void TearDown() override { engine.reset(); }

  // Gives the renderer somewhere to draw (an offscreen image here); false with a reason to skip.
  virtual bool attachOutput(std::string* error) { return enableOffscreenRendering(*engine, error); }

  Scene& scene() { return engine->activeScene(); }

  // A camera 10 units above the origin looking down; the top of the view is +z.
  Camera& addTopCamera(float orthographicSize = 5) {
    SceneObject& o = scene().createObject("Main Camera");
    o.transform().setPosition({0, 10, 0});
    o.transform().setEulerAngles({90, 0, 0});
    Camera& c = o.addComponent<Camera>();
    c.orthographicSize = orthographicSize;
    c.backgroundColor = {0, 0, 1};
    return c;
  }
  Light& addLight(ShadowMode shadows = ShadowMode::Soft) {
    SceneObject& o = scene().createObject("Directional Light");
    o.transform().setEulerAngles({60, 30, 0});
    Light& l = o.addComponent<Light>();
    l.shadows = shadows;
    l.shadowStrength = 0.8f;
    return l;
  }
  MeshRenderer& addBox(const std::string& name, Vector3 position, Vector3 scale, Color color) {
    SceneObject& o = scene().createObject(name);
    o.transform().setPosition(position);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshFilter>().mesh = &cube();
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.color = color;
    return r;
  }
  Mesh& cube() {
    if (!cube_) cube_ = Mesh::box();
    return *cube_;
  }

  // Runs one frame (which draws) and returns the image.
  std::unique_ptr<Texture> frame() {
    engine->frame(1.0f / 60.0f);
    std::string error;
    auto image = renderer->readPixels(&error);
    EXPECT_TRUE(image) << error;
    return image;
  }

  std::unique_ptr<Engine> engine;
  Overlay2D* overlay = nullptr;
  RenderSystem* renderer = nullptr;
  Scene* sceneRaw = nullptr;

 private:
  std::unique_ptr<Mesh> cube_;
};

// The largest difference of any colour channel between two images of one size, in steps of
// 1/255, and where it is.
struct PixelDifference {
  int worst = 0, x = 0, y = 0;
};
inline PixelDifference largestDifference(const Texture& a, const Texture& b) {
  PixelDifference found;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      Color p = a.pixel(x, y), q = b.pixel(x, y);
      int d = static_cast<int>(
          255 * std::max({std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)}) + 0.5f);
      if (d > found.worst) found = {d, x, y};
    }
  return found;
}

inline bool reddish(Color c) {
  return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f;
}
// Full yellow, as the overlay tests draw it.
inline bool yellow(Color c) {
  return c.r > 0.9f && c.g > 0.9f && c.b < 0.1f;
}
inline bool bluish(Color c) {
  return c.b > 0.7f && c.r < 0.2f && c.g < 0.2f;
}
inline float luminance(Color c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace barn::render_test
