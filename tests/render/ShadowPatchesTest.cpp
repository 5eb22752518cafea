// Where the kept view must be shaded again because a moving caster's shadow may fall there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/batching/ShadowPatches.h"
#include "render/FrameValues.h"

namespace barn::render_test {
namespace {

// 90 x 160 pixels from the top camera (16 pixels a unit, the origin at 45, 80, +z up) over a
// static floor; the light slants towards +z, so shadows fall up the screen.
class ShadowPatchesTest : public ::testing::Test {
 protected:
  ShadowPatchesTest() {
    items.push_back(itemAt(*cube, {0, -0.05f, 0}, {20, 0.1f, 20}));
    items.back().isStatic = true;
    items.back().castShadows = false;
  }
  DrawItem& addPig(Vector3 at) {
    items.push_back(itemAt(*cube, at));
    return items.back();
  }
  DrawItem& addStaticBox(Vector3 at) {
    items.push_back(itemAt(*cube, at));
    items.back().isStatic = true;
    return items.back();
  }
  void build(const FrameCamera& camera = topCamera(), Vector3 light = Vector3{0, -1, 1}.normalized()) {
    Matrix4 viewProjection = camera.projection.matrix(90.0f / 160.0f) * camera.view;
    patches.build(items, -0.1f, viewProjection, light, 90, 160, 0.2f);
  }
  // The world heights of the instances a patch draws again.
  std::vector<float> heightsIn(const ShadowPatches::Patch& patch) const {
    std::vector<float> out;
    for (size_t g = patch.firstGroup; g < patch.firstGroup + patch.groupCount; ++g)
      for (int i = 0; i < patches.groups()[g].count; ++i)
        out.push_back(patches.instances()[static_cast<size_t>(patches.groups()[g].first + i)].model[13]);
    return out;
  }

  std::unique_ptr<Mesh> cube = Mesh::box();
  std::vector<DrawItem> items;
  ShadowPatches patches;
};

TEST_F(ShadowPatchesTest, WithoutMovingCastersNothingIsShadedAgain) {
  addStaticBox({0, 0.5f, 0});
  addPig({2, 0.5f, 0}).castShadows = false;
  addPig({-2, 0.5f, 0}).transparent = true;
  build();
  EXPECT_TRUE(patches.patches().empty());
}

TEST_F(ShadowPatchesTest, APatchCoversTheCasterAndItsShadowWithTheStaticObjectsUnderIt) {
  addPig({0, 0.5f, 0});
  addStaticBox({0, 0.5f, -4});  // well below the pig on screen, out of the shadow's way
  build();
  ASSERT_EQ(patches.patches().size(), 1u);
  const ShadowPatches::Patch& p = patches.patches()[0];
  // The pig covers 37..53 x 72..88; its shadow reaches 1.1 units further up (to about 106).
  EXPECT_LE(p.x, 37);
  EXPECT_GE(p.x + p.width, 53);
  EXPECT_LE(p.y, 72);
  EXPECT_GE(p.y + p.height, 106);
  EXPECT_LT(p.y + p.height, 125) << "no further than the shadow can reach";
  EXPECT_EQ(heightsIn(p), std::vector<float>{-0.05f}) << "only the floor: not the pig, not the far box";
}

TEST_F(ShadowPatchesTest, OverlappingPatchesMergeAndSeparateOnesStayApart) {
  addPig({-2, 0.5f, 0});
  addPig({2, 0.5f, 0});
  build();
  EXPECT_EQ(patches.patches().size(), 2u);
  items.back().world.at(0, 3) = -1;
  items.back().boundsMin.x = -1.5f;
  items.back().boundsMax.x = -0.5f;
  build();
  EXPECT_EQ(patches.patches().size(), 1u);
}

// The same patches object across frames: the static objects under the pig's patch follow a
// static box moved into or out of it, a box that stops being static and a camera that moves.
TEST_F(ShadowPatchesTest, TheObjectsUnderAPatchFollowChangesBetweenFrames) {
  addPig({0, 0.5f, 0});
  addStaticBox({0, 0.5f, -4});
  auto moveBox = [&](float z) {
    DrawItem& box = items.back();
    box.world.at(2, 3) = z;
    box.boundsMin.z = z - 0.5f;
    box.boundsMax.z = z + 0.5f;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<float> under;
  };
  const Step steps[] = {
      {"first frame", [] {}, {-0.05f}},
      {"nothing changed", [] {}, {-0.05f}},
      {"the box moved into the shadow", [&] { moveBox(1); }, {-0.05f, 0.5f}},
      {"the box is no longer static", [&] { items.back().isStatic = false; }, {-0.05f}},
      {"static again", [&] { items.back().isStatic = true; }, {-0.05f, 0.5f}},
      {"the box moved away", [&] { moveBox(-4); }, {-0.05f}},
  };
  for (const Step& step : steps) {
    step.change();
    build();
    ASSERT_EQ(patches.patches().size(), 1u) << step.what;
    std::vector<float> under = heightsIn(patches.patches()[0]);
    std::sort(under.begin(), under.end());
    EXPECT_EQ(under, step.under) << step.what;
  }
  // The box back in the shadow, then the camera slides four units down the level: both move
  // up the screen together, and the box stays under the patch.
  moveBox(1);
  build(cameraAt({0, 10, -4}, {90, 0, 0}));
  ASSERT_EQ(patches.patches().size(), 1u);
  EXPECT_GE(patches.patches()[0].y, 130);
  std::vector<float> under = heightsIn(patches.patches()[0]);
  std::sort(under.begin(), under.end());
  EXPECT_EQ(under, (std::vector<float>{-0.05f, 0.5f}));
}

TEST_F(ShadowPatchesTest, LightFromBelowTheHorizonShadesTheWholeView) {
  addPig({0, 0.5f, 0});
  build(topCamera(), Vector3{0, 0.5f, 1}.normalized());
  ASSERT_EQ(patches.patches().size(), 1u);
  const ShadowPatches::Patch& p = patches.patches()[0];
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.width, 90);
  EXPECT_EQ(p.height, 160);
}

TEST_F(ShadowPatchesTest, ACasterBehindAPerspectiveCameraShadesTheWholeView) {
  addPig({0, 0.5f, -10});
  build(cameraAt({0, 4, -7}, {30, 0, 0}, false));
  ASSERT_EQ(patches.patches().size(), 1u);
  EXPECT_EQ(patches.patches()[0].width, 90);
  EXPECT_EQ(patches.patches()[0].height, 160);
}

}  // namespace
}  // namespace barn::render_test
