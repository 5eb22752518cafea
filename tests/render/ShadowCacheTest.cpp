// The renderer keeps what does not change between frames (the static casters' shadow map):
// these check that what a player sees still follows every change to the scene.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include "platform/render/Material.h"
#include "render/RenderFixture.h"

namespace barn::render_test {
namespace {

// A white floor, a red box at the origin, light slanting towards +z: the box's shadow falls
// on the floor just above it on screen (16 pixels a unit, +z up).
class KeptShadowTest : public RenderFixture {
 protected:
  void build(bool boxStatic) {
    camera = &addTopCamera();
    light = &addLight(ShadowMode::Soft);
    light->transform().setEulerAngles({45, 0, 0});
    MeshRenderer& floor = addBox("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {1, 1, 1});
    floor.castShadows = false;
    floor.object().setStatic(true);
    MeshRenderer& b = addBox("Box", {0, 0.5f, 0}, {1, 1, 1}, {1, 0, 0});
    b.object().setStatic(boxStatic);
    box = &b.object();
  }
  // Floor brightness at a pixel, relative to open floor far from the box.
  static float shade(const Texture& image, int x, int y) {
    return luminance(image.pixel(x, y)) / luminance(image.pixel(10, 10));
  }

  Camera* camera = nullptr;
  Light* light = nullptr;
  SceneObject* box = nullptr;
};

struct ChangeCase {
  const char* name;
  bool boxStatic;
  std::function<void(SceneObject& box, Light& light)> change;
  int newX, newY;  // where the shadow falls afterwards
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptShadowChangeTest : public KeptShadowTest, public ::testing::WithParamInterface<ChangeCase> {};

// Before the change the shadow lies at (45, 102); after it, only at the new place.
TEST_P(KeptShadowChangeTest, ShadowFollowsTheChange) {
  const ChangeCase& c = GetParam();
  build(c.boxStatic);
  frame();
  auto before = frame();  // a second frame draws from what was kept
  ASSERT_TRUE(before);
  ASSERT_LT(shade(*before, 45, 102), 0.8f);
  c.change(*box, *light);
  auto after = frame();
  ASSERT_TRUE(after);
  EXPECT_GT(shade(*after, 45, 102), 0.95f) << "the old shadow is gone";
  EXPECT_LT(shade(*after, c.newX, c.newY), 0.8f) << "the shadow is at its new place";
  auto later = frame();
  ASSERT_TRUE(later);
  EXPECT_GT(shade(*later, 45, 102), 0.95f) << "and stays gone a frame later";
  EXPECT_LT(shade(*later, c.newX, c.newY), 0.8f);
}

void moveRight(SceneObject& box, Light&) {
  box.transform().setPosition({2, 0.5f, 0});
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptShadowChangeTest,
                         ::testing::Values(ChangeCase{"StaticBoxMoved", true, moveRight, 77, 102},
                                           ChangeCase{"MovingBoxMoved", false, moveRight, 77, 102},
                                           ChangeCase{"LightTurnedOverStaticBox", true,
                                                      [](SceneObject&, Light& light) {
                                                        light.transform().setEulerAngles({45, 180, 0});
                                                      },
                                                      45, 58},
                                           ChangeCase{"StaticBoxMovedAndNoLongerStatic", true,
                                                      [](SceneObject& box, Light& light) {
                                                        moveRight(box, light);
                                                        box.setStatic(false);
                                                      },
                                                      77, 102}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(KeptShadowTest, StaticAndMovingShadowsShowTogether) {
  build(true);
  box->transform().setPosition({-2, 0.5f, 0});
  MeshRenderer& pig = addBox("Pig", {2, 0.5f, 0}, {1, 1, 1}, {1, 0, 0});
  frame();
  for (float z : {0.0f, -1.0f, -2.0f}) {
    pig.transform().setPosition({2, 0.5f, z});
    auto image = frame();
    ASSERT_TRUE(image);
    int pigShadowY = 102 + static_cast<int>(z * 16);
    EXPECT_LT(shade(*image, 13, 102), 0.8f) << "static box's shadow, pig at z " << z;
    EXPECT_LT(shade(*image, 77, pigShadowY), 0.8f) << "pig's shadow at z " << z;
    if (z < 0) {
      EXPECT_GT(shade(*image, 77, 102), 0.95f) << "nothing left where the pig's shadow was";
    }
  }
}

TEST_F(KeptShadowTest, FloorWithoutStaticCastersStillGetsTheMovingShadow) {
  build(false);
  for (int i = 0; i < 3; ++i) {
    auto image = frame();
    ASSERT_TRUE(image);
    EXPECT_LT(shade(*image, 45, 102), 0.8f);
  }
}

TEST_F(KeptShadowTest, ChangedMaterialColourShowsOnTheNextFrame) {
  build(true);
  Material material;
  material.color = {1, 0, 0, 1};
  MeshRenderer& r = *box->getComponent<MeshRenderer>();
  r.material = &material;
  r.color = Color::white();
  auto red = frame();
  ASSERT_TRUE(red);
  EXPECT_PRED1(reddish, red->pixel(45, 80));
  material.color = {0, 0, 1, 1};
  frame();
  auto blue = frame();
  ASSERT_TRUE(blue);
  Color c = blue->pixel(45, 80);
  EXPECT_GT(c.b, 0.5f);
  EXPECT_LT(c.r, 0.3f);
  r.material = nullptr;  // the material goes before the scene
}

// The kept view of the static objects, with what moves drawn over a copy of it, shows exactly
// what drawing the whole frame shows.
struct ViewCase {
  const char* name;
  bool orthographic;
  Vector3 cameraAt, cameraEuler;
};
void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptViewTest : public KeptShadowTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(KeptViewTest, MatchesAFullDrawWhileACasterMoves) {
  build(true);
  camera->orthographic = GetParam().orthographic;
  camera->transform().setPosition(GetParam().cameraAt);
  camera->transform().setEulerAngles(GetParam().cameraEuler);
  for (int x = -3; x <= 3; x += 2)
    addBox("Wall", {static_cast<float>(x), 0.4f, 2.5f}, {0.9f, 0.8f, 0.9f}, {0.9f, 0.8f, 0.3f})
        .object()
        .setStatic(true);
  MeshRenderer& pig = addBox("Pig", {0, 0.3f, -3}, {0.6f, 0.6f, 0.6f}, {1, 0.6f, 0.7f});
  for (float z : {-3.0f, -1.5f, 0.6f, 1.8f, 3.2f}) {
    pig.transform().setPosition({1.1f, 0.3f, z});
    renderer->settings().keepStaticView = true;
    auto kept = frame();
    renderer->settings().keepStaticView = false;
    auto full = frame();
    ASSERT_TRUE(kept && full);
    PixelDifference d = largestDifference(*kept, *full);
    EXPECT_LE(d.worst, 1) << "pig at z " << z << ": pixel " << d.x << ", " << d.y << " differs by "
                          << d.worst;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptViewTest,
                         ::testing::Values(ViewCase{"FromAbove", true, {0, 10, 0}, {90, 0, 0}},
                                           ViewCase{"PerspectiveFromTheSide", false, {0, 4, -7}, {30, 0, 0}}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace barn::render_test
