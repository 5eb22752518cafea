// How the frame's items become instanced draws, without a GL context.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/batching/InstanceBatches.h"
#include "render/FrameValues.h"

namespace barn::render_test {
namespace {

// The top camera looks down -y: an item's depth is 10 minus its height.
class InstanceBatchesTest : public ::testing::Test {
 protected:
  void build() { batches.build(items, {0, 10, 0}, {0, -1, 0}); }
  // The height of instance n (its translation), which tells the items apart.
  float heightOf(int n) const { return batches.instances()[static_cast<size_t>(n)].model[13]; }

  std::unique_ptr<Mesh> cube = Mesh::box(), ball = Mesh::sphere();
  std::vector<DrawItem> items;
  InstanceBatches batches;
};

TEST_F(InstanceBatchesTest, IdenticalItemsShareOneGroupNearestFirst) {
  for (float y : {1.0f, 3.0f, 2.0f}) items.push_back(itemAt(*cube, {0, y, 0}));
  build();
  ASSERT_EQ(batches.groups().size(), 1u);
  EXPECT_EQ(batches.groups()[0].count, 3);
  EXPECT_EQ(heightOf(0), 3.0f);
  EXPECT_EQ(heightOf(1), 2.0f);
  EXPECT_EQ(heightOf(2), 1.0f);
  EXPECT_FLOAT_EQ(batches.groups()[0].nearest, 7.0f);
}

struct SplitCase {
  const char* name;
  std::function<void(DrawItem&)> change;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class GroupSplitTest : public InstanceBatchesTest, public ::testing::WithParamInterface<SplitCase> {};

// Two items that differ in one thing a draw call sets cannot share a call.
TEST_P(GroupSplitTest, ItemsThatDifferDrawApart) {
  items.push_back(itemAt(*cube, {0, 0, 0}));
  items.push_back(itemAt(*cube, {2, 0, 0}));
  GetParam().change(items[1]);
  build();
  ASSERT_EQ(batches.groups().size(), 2u);
  EXPECT_EQ(batches.groups()[0].count, 1);
  EXPECT_EQ(batches.groups()[1].count, 1);
}

Texture someTexture(2, 2);
Mesh otherMesh;

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupSplitTest,
    ::testing::Values(SplitCase{"Mesh", [](DrawItem& d) { d.mesh = &otherMesh; }},
                      SplitCase{"Texture", [](DrawItem& d) { d.texture = &someTexture; }},
                      SplitCase{"Unlit", [](DrawItem& d) { d.unlit = true; }},
                      SplitCase{"Smoothness", [](DrawItem& d) { d.smoothness = 0.9f; }},
                      SplitCase{"CastShadows", [](DrawItem& d) { d.castShadows = false; }},
                      SplitCase{"Static", [](DrawItem& d) { d.isStatic = true; }},
                      SplitCase{"Mirrored", [](DrawItem& d) { d.world.at(0, 0) = -1; }},
                      SplitCase{"Transparent", [](DrawItem& d) { d.transparent = true; }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(InstanceBatchesTest, MirroringIsAnOddNumberOfFlippedAxes) {
  DrawItem d = itemAt(*cube, {}, {-1, 1, 1});
  EXPECT_TRUE(isMirrored(d));
  EXPECT_FALSE(isMirrored(itemAt(*cube, {}, {-1, -1, 1})));
  EXPECT_TRUE(isMirrored(itemAt(*cube, {}, {-1, -1, -1})));
}

TEST_F(InstanceBatchesTest, OpaqueGroupsGoInOrderOfTheirNearestInstance) {
  // A floor of cubes low down and one tall ball: the ball's batch goes first, whatever order
  // the meshes sort in.
  for (float x : {-2.0f, 0.0f, 2.0f}) items.push_back(itemAt(*cube, {x, 0, 0}));
  items.push_back(itemAt(*ball, {0, 4, 0}));
  build();
  ASSERT_EQ(batches.groups().size(), 2u);
  EXPECT_EQ(batches.groups()[0].mesh, ball.get());
  EXPECT_EQ(batches.groups()[1].mesh, cube.get());
}

TEST_F(InstanceBatchesTest, TransparentItemsComeLastFarthestFirstBatchedOnlyWithNeighbours) {
  auto glass = [&](const Mesh& mesh, float y) {
    DrawItem d = itemAt(mesh, {0, y, 0});
    d.transparent = true;
    return d;
  };
  items.push_back(glass(*cube, 5));  // nearest
  items.push_back(itemAt(*cube, {0, 0, 0}));
  items.push_back(glass(*cube, 1));  // farthest
  items.push_back(glass(*cube, 2));
  items.push_back(glass(*ball, 3));
  build();
  const auto& g = batches.groups();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_FALSE(g[0].transparent);
  // Far to near: cubes at 1 and 2 together, the ball at 3, the cube at 5 alone.
  EXPECT_TRUE(g[1].transparent);
  EXPECT_EQ(g[1].count, 2);
  EXPECT_EQ(heightOf(g[1].first), 1.0f);
  EXPECT_EQ(g[2].mesh, ball.get());
  EXPECT_EQ(g[3].count, 1);
  EXPECT_EQ(heightOf(g[3].first), 5.0f);
}

TEST_F(InstanceBatchesTest, InstancesCarryColourGlowAndWhetherTheyTakeShadows) {
  DrawItem d = itemAt(*cube, {1, 2, 3});
  d.color = {0.1f, 0.2f, 0.3f, 0.4f};
  d.emission = {0.5f, 0.6f, 0.7f};
  d.receiveShadows = false;
  InstanceData instance;
  fillInstance(instance, d);
  EXPECT_EQ(instance.model[12], 1.0f);
  EXPECT_EQ(instance.model[14], 3.0f);
  EXPECT_EQ(instance.color[3], 0.4f);
  EXPECT_EQ(instance.emission[2], 0.7f);
  EXPECT_EQ(instance.emission[3], 0.0f);
  d.receiveShadows = true;
  fillInstance(instance, d);
  EXPECT_EQ(instance.emission[3], 1.0f);
}

}  // namespace
}  // namespace barn::render_test
