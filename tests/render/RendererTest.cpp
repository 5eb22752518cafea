/*
 * Draws small scenes through the engine and checks single pixels of the resulting image. A typical
 * test adds a camera and some objects, calls frame(), and stops at ASSERT_TRUE when no image comes
 * back, because the pixel reads dereference it. With the usual top camera a unit is 16 pixels, the
 * origin lies at (45, 80) and +z points up the screen, so pixel positions follow from world
 * positions. Overlay quads use screen pixels instead and last for one frame, so they are added
 * before the frame that should show them.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/RenderFixture.h"

namespace barn::render_test {
namespace {

class RendererTest : public RenderFixture {
 protected:
  // The quad keeps a plain pointer to the texture, so the caller's texture must outlive the frame
  // that draws it. A null texture gives a plain coloured quad.
  void addQuad(Rect rect, const Texture* texture, Color color = Color()) {
    OverlayQuad quad;
    quad.rect = rect;
    quad.texture = texture;
    quad.color = color;
    overlay->add(quad);
  }
};

// Two units at 16 pixels each put the box at 29..61 across and 64..96 up, so (45, 80) is its
// middle and (3, 3) is well outside.
TEST_F(RendererTest, RedBoxInTheMiddleShowsRedAtTheCentre) {
  addTopCamera();
  addLight();
  addBox("Box", {0, 0, 0}, {2, 1, 2}, {1, 0, 0});
  auto image = frame();
  ASSERT_TRUE(image);
  EXPECT_PRED1(reddish, image->pixel(45, 80));
  EXPECT_PRED1(bluish, image->pixel(3, 3)) << "the background shows around the box";
}

// One way to make a box vanish. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; hide is a plain function pointer, so its lambdas cannot
// capture.
struct HiddenCase {
  const char* name;
  void (*hide)(SceneObject& box);
};

class HiddenRendererTest : public RenderFixture, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenRendererTest, IsNotDrawn) {
  addTopCamera();
  addLight();
  SceneObject& holder = scene().createObject("Holder");
  MeshRenderer& box = addBox("Box", {0, 0, 0}, {2, 1, 2}, {1, 0, 0});
  // The parent has to be set before hide runs, because the InactiveParent case follows parent() to
  // switch the holder off.
  box.object().setParent(&holder);
  GetParam().hide(box.object());
  auto image = frame();
  ASSERT_TRUE(image);
  // The box would cover this pixel if it were drawn, so seeing the background colour here proves
  // that it was left out.
  EXPECT_PRED1(bluish, image->pixel(45, 80));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenRendererTest,
    ::testing::Values(HiddenCase{"InactiveObject", [](SceneObject& o) { o.setActive(false); }},
                      HiddenCase{"InactiveParent", [](SceneObject& o) { o.parent()->setActive(false); }},
                      HiddenCase{"DisabledRenderer",
                                 [](SceneObject& o) { o.getComponent<MeshRenderer>()->setEnabled(false); }},
                      HiddenCase{"NoMesh",
                                 [](SceneObject& o) { o.getComponent<MeshFilter>()->mesh = nullptr; }}),
    [](const ::testing::TestParamInfo<HiddenCase>& param) { return std::string(param.param.name); });

TEST_F(RendererTest, OrthographicSizeIsHalfTheViewHeight) {
  // 90 x 160 pixels: with half-height 5 the half-width is 5 * 90 / 160 = 2.8125 units.
  Camera& camera = addTopCamera(5);
  // The marker spans 2.2 to 2.8 units, which is about pixels 80 to 90 across.
  addBox("Marker", {2.5f, 0, 0}, {0.6f, 1, 0.6f}, {1, 0, 0});
  auto image = frame();
  ASSERT_TRUE(image);
  // Truncation could cost a pixel here, but the marker reaches more than four pixels to either
  // side of its middle.
  int expected = static_cast<int>(45 + 2.5f / 2.8125f * 45);  // 85
  EXPECT_PRED1(reddish, image->pixel(expected, 80));
  // Pixel 77 is just left of the marker's edge at about 80, so a view that is slightly too wide
  // fails here.
  EXPECT_PRED1(bluish, image->pixel(expected - 8, 80));
  // Twice the size shows twice as much: the marker moves halfway towards the centre.
  camera.orthographicSize = 10;
  image = frame();
  ASSERT_TRUE(image);
  int closer = static_cast<int>(45 + 2.5f / 5.625f * 45);  // 65
  EXPECT_PRED1(reddish, image->pixel(closer, 80));
  // At 8 pixels a unit the marker now spans about 63 to 67, which leaves its former place empty.
  EXPECT_PRED1(bluish, image->pixel(expected, 80));
}

TEST_F(RendererTest, CameraPositionAndBackgroundComeFromTheScene) {
  Camera& camera = addTopCamera();
  camera.backgroundColor = {0, 1, 0};
  addBox("Box", {0, 0, 0}, {1, 1, 1}, {1, 0, 0});
  // Moving the camera 1.5 units right shifts the box 24 pixels left, to 13..29 across, so the
  // centre shows the green background.
  camera.transform().setPosition({1.5f, 10, 0});  // the box is now left of the centre
  auto image = frame();
  ASSERT_TRUE(image);
  Color centre = image->pixel(45, 80);
  EXPECT_GT(centre.g, 0.9f);
  EXPECT_LT(centre.r, 0.1f);
  EXPECT_PRED1(reddish, image->pixel(45 - static_cast<int>(1.5f / 2.8125f * 45), 80));
}

// A wide white floor, a box in the middle, light slanting towards +z (up the screen).
class ShadowTest : public RenderFixture {
 protected:
  // The floor's top and the box's underside both lie at y = 0, so the shadow starts right at the
  // box. With the floor casting nothing, a dark spot on it can come from the box alone.
  std::unique_ptr<Texture> render(ShadowMode mode) {
    addTopCamera();
    Light& light = addLight(mode);
    light.transform().setEulerAngles({45, 0, 0});
    addBox("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {1, 1, 1}).castShadows = false;
    addBox("Box", {0, 0.5f, 0}, {1, 1, 1}, {1, 0, 0});
    return frame();
  }
  // Floor brightness a unit beyond the box on the shadow side (+z), and on the lit side.
  static std::pair<float, float> sides(const Texture& image) {
    // The samples lie 22 pixels, or 1.375 units, from the centre. At 45 degrees a box one unit
    // high throws its shadow one unit past its edge, from z = 0.5 to 1.5, so the first sample is
    // inside it and the mirrored one is on open floor.
    return {luminance(image.pixel(45, 80 + 16 + 6)), luminance(image.pixel(45, 80 - 16 - 6))};
  }
};

TEST_F(ShadowTest, SoftShadowsDarkenTheFloorBesideTheBox) {
  auto image = render(ShadowMode::Soft);
  ASSERT_TRUE(image);
  auto [shadowSide, litSide] = sides(*image);
  // Comparing the two sides with each other keeps the test independent of how bright the light
  // makes the floor.
  EXPECT_LT(shadowSide, litSide * 0.8f);
}

TEST_F(ShadowTest, HardShadowsDarkenTheFloorToo) {
  auto image = render(ShadowMode::Hard);
  ASSERT_TRUE(image);
  auto [shadowSide, litSide] = sides(*image);
  EXPECT_LT(shadowSide, litSide * 0.8f);
}

// The control for the two tests above: with the same light angle but no shadows the sides match,
// so the darkening there is due to the shadow.
TEST_F(ShadowTest, WithoutShadowsBothSidesAreEquallyLit) {
  auto image = render(ShadowMode::None);
  ASSERT_TRUE(image);
  auto [shadowSide, litSide] = sides(*image);
  EXPECT_NEAR(shadowSide, litSide, 0.02f);
}

TEST_F(RendererTest, OverlayQuadsDrawOverTheSceneInOrderAndClipped) {
  addTopCamera();
  addBox("Box", {0, 0, 0}, {4, 1, 4}, {1, 0, 0});
  OverlayQuad back;
  back.rect = {35, 70, 20, 20};
  back.color = {0, 1, 0};
  // Copying back keeps its untouched fields; front then covers just the right half of it, 45..55
  // across.
  OverlayQuad front = back;
  front.rect = {45, 70, 10, 20};
  front.color = {1, 1, 1};
  OverlayQuad clipped = back;
  // The quad spans the full width up to y = 40 but its clip ends at 20, so (10, 10) is inside both
  // and (30, 10) is inside the quad alone.
  clipped.rect = {0, 0, 90, 40};
  clipped.color = {1, 1, 0};
  clipped.clipped = true;
  clipped.clip = {0, 0, 20, 20};
  overlay->add(back);
  overlay->add(front);
  overlay->add(clipped);
  auto image = frame();
  ASSERT_TRUE(image);
  // Both pixels lie over the red box, which covers 13..77 across. Low red on the left shows that
  // the quad hides the scene, and high red and blue on the right tell white from the green quad
  // below.
  Color left = image->pixel(38, 80), right = image->pixel(50, 80);
  EXPECT_GT(left.g, 0.9f);
  EXPECT_LT(left.r, 0.1f);
  EXPECT_GT(right.r, 0.9f);
  EXPECT_GT(right.b, 0.9f) << "the later quad is on top";
  EXPECT_PRED1(yellow, image->pixel(10, 10));
  EXPECT_PRED1(bluish, image->pixel(30, 10)) << "the clip rectangle cuts the quad";
  EXPECT_TRUE(overlay->quads().empty()) << "the overlay is cleared once drawn";
}

TEST_F(RendererTest, OverlayQuadsSampleTheirTexture) {
  addTopCamera();
  Texture sprite(2, 1);
  // Nearest filtering keeps the border between the two texels sharp. Each texel fills 20 pixels of
  // the quad, red for 20..40 and green for 40..60.
  sprite.filterNearest = true;
  sprite.setPixel(0, 0, {1, 0, 0});
  sprite.setPixel(1, 0, {0, 1, 0});
  addQuad({20, 20, 40, 40}, &sprite);
  auto image = frame();
  ASSERT_TRUE(image);
  EXPECT_PRED1(reddish, image->pixel(25, 40));
  Color right = image->pixel(55, 40);
  EXPECT_GT(right.g, 0.9f);
  EXPECT_LT(right.r, 0.1f);
}

// A font atlas keeps only coverage: its quads draw in their own colour where the coverage is,
// and a colour image drawn after one still shows its own colours.
TEST_F(RendererTest, CoverageTexturesDrawInTheQuadsColourAndColourImagesAfterThemInTheirs) {
  addTopCamera();
  Texture coverage(2, 1, TextureFormat::Alpha8);
  coverage.filterNearest = true;
  // The second texel is left unset, and the check at (55, 40) relies on it having no coverage.
  coverage.setPixel(0, 0, {0, 0, 0, 1});  // only the alpha is kept
  Texture sprite(1, 1);
  sprite.setPixel(0, 0, {1, 0, 0});
  addQuad({20, 20, 40, 40}, &coverage, {1, 1, 0});
  // The order matters: this quad follows the coverage quad, so it would show if the way coverage
  // is drawn carried over to a colour image.
  addQuad({20, 100, 40, 40}, &sprite);
  auto picture = frame();
  ASSERT_TRUE(picture);
  EXPECT_PRED1(yellow, picture->pixel(25, 40)) << "inked in the quad's colour";
  EXPECT_PRED1(bluish, picture->pixel(55, 40)) << "no coverage, no ink";
  EXPECT_PRED1(reddish, picture->pixel(40, 120));
}

TEST_F(RendererTest, OverlayAddedAfterTheRenderStepStillShows) {
  // A system that fills the overlay after the renderer has drawn, as a late UI would.
  struct LateUi : EngineSystem {
    Overlay2D* overlay;
    explicit LateUi(Overlay2D* o) : overlay(o) {}
    void render() override {
      OverlayQuad q;
      q.rect = {0, 0, 90, 160};
      q.color = {1, 1, 0};
      overlay->add(q);
    }
  };
  addTopCamera();
  // Registered after the fixture's own systems. frame() is called just once, so a yellow centre
  // means the quad was drawn in the same frame that added it.
  engine->addSystem<LateUi>(overlay);
  auto image = frame();
  ASSERT_TRUE(image);
  EXPECT_PRED1(yellow, image->pixel(45, 80));
}

TEST_F(RendererTest, ScreenshotWritesAReadablePngOfTheScreenSize) {
  addTopCamera();
  addLight();
  addBox("Box", {0, 0, 0}, {2, 1, 2}, {1, 0, 0});
  engine->frame(1.0f / 60.0f);
  // The process id keeps test processes that run at the same time from writing to the same file.
  auto path =
      std::filesystem::temp_directory_path() / ("barnslide-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(renderScreenshot(*engine, path.string()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them this line would
  // declare a function instead of a vector.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removing the file before the checks means that a failed decode leaves nothing behind in the
  // temporary folder.
  std::filesystem::remove(path);
  Texture png;
  std::string error;
  ASSERT_TRUE(png.decodePng(bytes, &error)) << error;
  EXPECT_EQ(png.width(), 90);
  EXPECT_EQ(png.height(), 160);
  EXPECT_PRED1(reddish, png.pixel(45, 80));
  EXPECT_PRED1(bluish, png.pixel(2, 2));
}

TEST_F(RendererTest, ScreenshotToAnUnwritablePathFailsWithAMessage) {
  addTopCamera();
  engine->frame(1.0f / 60.0f);
  // The folder does not exist, so the file cannot be created. The caller gets false and the reason
  // goes to the global log.
  EXPECT_FALSE(renderScreenshot(*engine, "/nonexistent-folder/shot.png"));
  EXPECT_TRUE(Log::global().contains("could not be written"));
}

TEST_F(RendererTest, ParticlesTrailsAndLinesShowOverTheView) {
  addTopCamera();
  SceneObject& fountain = scene().createObject("Fountain");
  fountain.transform().setPosition({0, 1, 3});
  // The object stays inactive while the particle fields are set, so they are all in place when it
  // becomes active.
  fountain.setActive(false);
  ParticleSystem& ps = fountain.addComponent<ParticleSystem>();
  // No steady rate, a burst of one and no speed leave a single puff that stays put, and its long
  // lifetime outlasts the few frames drawn here.
  ps.rate = 0;
  ps.burst = 1;
  ps.speed = 0;
  ps.startSize = ps.endSize = 2;
  ps.startColor = ps.endColor = {1, 0, 0, 1};
  ps.lifetime = 100;
  fountain.setActive(true);
  SceneObject& runner = scene().createObject("Runner");
  TrailRenderer& trail = runner.addComponent<TrailRenderer>();
  trail.time = 100;
  trail.startWidth = trail.endWidth = 1;
  trail.startColor = trail.endColor = {0, 1, 0, 1};
  LineRenderer& line = scene().createObject("Line").addComponent<LineRenderer>();
  line.points = {{-3, 1, -3}, {3, 1, -3}};
  line.width = 1;
  line.color = {1, 1, 0, 1};
  // The trail needs several frames with the runner at different places. These five leave a strip
  // from x = -2 to 2, which is 13..77 across and 72..88 up.
  for (int x = -2; x <= 2; ++x) {
    runner.transform().setPosition({static_cast<float>(x), 1, 0});
    frame();
  }
  auto image = frame();
  ASSERT_TRUE(image);
  // 16 pixels a unit around 45, 80; +z up the screen.
  EXPECT_PRED1(reddish, image->pixel(45, 80 + 48)) << "the puff's middle";
  // The puff's radius is 16 pixels. This point is about 21 from its middle, outside the circle but
  // inside the square around it.
  EXPECT_PRED1(bluish, image->pixel(45 + 15, 80 + 48 + 15)) << "a round puff leaves its corners out";
  Color trailColour = image->pixel(45 - 16, 80);
  EXPECT_GT(trailColour.g, 0.8f);
  EXPECT_LT(trailColour.b, 0.2f);
  EXPECT_PRED1(bluish, image->pixel(45, 80 + 16)) << "beside the trail";
  Color lineColour = image->pixel(45 + 16, 80 - 48);
  EXPECT_GT(lineColour.r, 0.8f);
  EXPECT_GT(lineColour.g, 0.8f);
  EXPECT_LT(lineColour.b, 0.2f);
}

TEST_F(RendererTest, AnOffscreenImageThatCannotBeMadeIsNotDrawnIntoLater) {
  addTopCamera();
  addBox("Box", {0, 0, 0}, {2, 1, 2}, {1, 0, 0});
  engine->screen().width = 1 << 20;  // beyond any GL's largest image
  std::string error;
  EXPECT_FALSE(renderer->drawNow(&error));
  // The second call asks for the same size again; a renderer that had noted the size despite the
  // failure would skip making the image and report success.
  EXPECT_FALSE(renderer->drawNow(&error)) << "the failed image does not pass for a made one";
  engine->screen().width = 90;
  ASSERT_TRUE(renderer->drawNow(&error)) << error;
  auto image = renderer->readPixels(&error);
  ASSERT_TRUE(image) << error;
  EXPECT_PRED1(reddish, image->pixel(45, 80));
}

TEST_F(RendererTest, ManyIdenticalBoxesAreDrawnTogether) {
  addTopCamera();
  addLight();
  for (int x = -2; x <= 2; ++x)
    for (int z = -4; z <= 4; ++z)
      addBox("Tile", {static_cast<float>(x), 0, static_cast<float>(z)}, {0.9f, 0.2f, 0.9f}, {1, 0, 0});
  auto image = frame();
  ASSERT_TRUE(image);
  // Five columns by nine rows make 45 tiles with the same mesh, size and colour. Drawn one by one
  // they would need at least 45 draw calls.
  EXPECT_EQ(renderer->stats().instances, 45);
  EXPECT_LE(renderer->stats().drawCalls, 3) << "one shadow draw and one view draw for all tiles";
  EXPECT_PRED1(reddish, image->pixel(45, 80));
}

}  // namespace
}  // namespace barn::render_test

namespace barn::render_test {
namespace {

TEST(WindowTest, WithoutADisplayOpeningFailsWithAReason) {
  // A variable that is set but empty also counts as a display here, since getenv returns null only
  // for a missing one.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is available here";
  Log::global().setEcho(false);
  Engine engine;
  std::string error;
  auto window = Window::open(engine, WindowOptions{}, &error);
  EXPECT_FALSE(window);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

}  // namespace
}  // namespace barn::render_test
