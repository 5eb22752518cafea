// The interface's quads as vertex runs, without a GL context.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/batching/OverlayBatches.h"

namespace barn {
namespace {

// A Rect is x, y, width, height: {1, 2, 3, 4} has its far corner at 4, 6.
OverlayQuad quad(Rect rect, const Texture* texture = nullptr) {
  OverlayQuad q;
  q.rect = rect;
  q.texture = texture;
  return q;
}

OverlayQuad clippedQuad(Rect rect, Rect clip) {
  OverlayQuad q = quad(rect);
  q.clipped = true;
  q.clip = clip;
  return q;
}

TEST(OverlayBatchesTest, QuadsThatShowNothingAreLeftOut) {
  OverlayQuad invisible = quad({0, 0, 10, 10});
  invisible.color.a = 0;
  OverlayBatches batches;
  // Only the last quad survives: the first has no width, the second no alpha, and the third a clip
  // without width.
  batches.build(
      {quad({0, 0, 0, 10}), invisible, clippedQuad({0, 0, 10, 10}, {5, 5, 0, 3}), quad({1, 2, 3, 4})});
  ASSERT_EQ(batches.runs().size(), 1u);
  ASSERT_EQ(batches.vertices().size(), 6u);
  EXPECT_EQ(batches.vertices()[0].x, 1);
  EXPECT_EQ(batches.vertices()[2].x, 4) << "the far corner";
  EXPECT_EQ(batches.vertices()[2].y, 6);
}

TEST(OverlayBatchesTest, RunsBreakWhereTheTextureOrTheClippingChanges) {
  Texture panel(2, 2), font(2, 2);
  OverlayBatches batches;
  // Two plain quads share a run, each texture starts another, equal clips join, a wider clip
  // splits off, and the last quad returns to no clipping.
  batches.build({quad({0, 0, 1, 1}), quad({1, 0, 1, 1}), quad({2, 0, 1, 1}, &panel),
                 quad({3, 0, 1, 1}, &font), clippedQuad({0, 0, 5, 5}, {0, 0, 2, 2}),
                 clippedQuad({0, 0, 5, 5}, {0, 0, 2, 2}), clippedQuad({0, 0, 5, 5}, {0, 0, 3, 2}),
                 quad({4, 0, 1, 1})});
  std::vector<int> counts;
  // Two triangles a quad, so six vertices stand for one.
  for (const OverlayRun& r : batches.runs()) counts.push_back(r.count / 6);
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 1, 2, 1, 1}));
  EXPECT_EQ(batches.runs()[1].texture, &panel);
  EXPECT_FALSE(batches.runs()[5].clipped);
}

TEST(OverlayBatchesTest, TheScissorCoversEveryPixelTheClipTouches) {
  OverlayBatches batches;
  batches.build({clippedQuad({0, 0, 50, 50}, {10.5f, 20.25f, 5, 4.5f})});
  ASSERT_EQ(batches.runs().size(), 1u);
  const OverlayRun& r = batches.runs()[0];
  EXPECT_TRUE(r.clipped);
  // The edges are rounded outwards, not the size: 10.5 to 15.5 becomes 10 to 16, six columns,
  // where rounding the width of 5 alone would miss column 15. Likewise 20.25 to 24.75 becomes 20
  // to 25.
  EXPECT_EQ(r.scissorX, 10);
  EXPECT_EQ(r.scissorY, 20);
  EXPECT_EQ(r.scissorWidth, 6);
  EXPECT_EQ(r.scissorHeight, 5);
}

}  // namespace
}  // namespace barn
