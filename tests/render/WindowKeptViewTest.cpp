// The kept view of the static objects in a real window, whose depth buffer may not have the
// format the renderer's own buffers have (Xvfb with llvmpipe gives 32 bits where 24 were asked
// for): the kept view must still be used, and show what drawing every frame in full shows.
#include <string>

#include "platform/core/Log.h"
#include "render/RenderFixture.h"
#include "support/VirtualDisplay.h"

namespace barn::render_test {
namespace {

class WindowKeptViewTest : public RenderFixture {
 protected:
  void SetUp() override {
    if (!display.available()) GTEST_SKIP() << display.problem();
    RenderFixture::SetUp();
  }
  void TearDown() override {
    if (renderer) renderer->setOutput(nullptr);
    window.reset();
    RenderFixture::TearDown();
  }
  bool attachOutput(std::string* error) override {
    window = Window::open(*engine, WindowOptions{"Kept view", 90, 160, false, false}, error);
    if (!window) return false;
    renderer->setOutput(window.get());
    return true;
  }
  // A lit, shadowed yard of static objects: a floor that casts no shadow and a row of walls.
  void addYard() {
    addTopCamera();
    addLight(ShadowMode::Soft).transform().setEulerAngles({45, 0, 0});
    MeshRenderer& floor = addBox("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {1, 1, 1});
    floor.castShadows = false;
    floor.object().setStatic(true);
    for (int x = -3; x <= 3; x += 2)
      addBox("Wall", {static_cast<float>(x), 0.4f, 2.5f}, {0.9f, 0.8f, 0.9f}, {0.9f, 0.8f, 0.3f})
          .object()
          .setStatic(true);
  }

  VirtualDisplay display;
  std::unique_ptr<Window> window;
};

TEST_F(WindowKeptViewTest, IsUsedAndMatchesAFullDrawWhileAnAnimalMoves) {
  addYard();
  MeshRenderer& pig = addBox("Pig", {1.1f, 0.3f, -3}, {0.6f, 0.6f, 0.6f}, {1, 0.6f, 0.7f});
  frame();  // draws the kept view
  for (float z : {-3.0f, 0.6f, 2.0f}) {
    SCOPED_TRACE("pig at z " + std::to_string(z));
    pig.transform().setPosition({1.1f, 0.3f, z});
    renderer->settings().keepStaticView = true;
    auto kept = frame();
    EXPECT_TRUE(renderer->stats().keptView) << "the frame was drawn in full";
    renderer->settings().keepStaticView = false;
    auto full = frame();
    ASSERT_TRUE(kept && full);
    PixelDifference d = largestDifference(*kept, *full);
    EXPECT_LE(d.worst, 1) << "pixel " << d.x << ", " << d.y << " differs by " << d.worst;
  }
}

// Under an opaque loading screen the renderer spreads its first draws over several frames and
// holds the rest back (see WarmUpGate): the first frame that shows must still be whole, with the
// kept view and the shadows of the static objects complete.
TEST_F(WindowKeptViewTest, FirstFrameAfterAnOpaqueCoverShowsTheWholeScene) {
  addYard();
  addBox("Pig", {1.1f, 0.3f, 0.6f}, {0.6f, 0.6f, 0.6f}, {1, 0.6f, 0.7f});
  OverlayQuad cover;
  // In the window's pixels, which a high-density screen makes more than its points.
  cover.rect = {0, 0, static_cast<float>(engine->screen().width),
                static_cast<float>(engine->screen().height)};
  cover.color = {1, 0.7f, 0.35f, 1};
  for (int coveredFrames : {1, 2, 12}) {
    SCOPED_TRACE(std::to_string(coveredFrames) + " covered frames");
    // The scene stands still, so nothing but the cover tells the shown frame to draw anew.
    for (int i = 0; i < coveredFrames; ++i) {
      overlay->add(cover);
      auto covered = frame();
      ASSERT_TRUE(covered);
      uint8_t corner[4];
      covered->pixelBytes(0, 0, corner);
      EXPECT_EQ(corner[0], 255) << "the cover shows";
    }
    auto shown = frame();
    renderer->settings().keepStaticView = false;
    auto full = frame();
    renderer->settings().keepStaticView = true;
    ASSERT_TRUE(shown && full);
    PixelDifference d = largestDifference(*shown, *full);
    EXPECT_LE(d.worst, 1) << "pixel " << d.x << ", " << d.y << " differs by " << d.worst;
  }
}

}  // namespace
}  // namespace barn::render_test
