/*
 * Checks how drawing work is spread over frames that an opaque cover hides, and when an overlay
 * counts as such a cover. Each gate test starts a frame with beginFrame, passing true for a hidden
 * one, then asks allow or allowRedraw for permission; heldBack tells whether that frame refused
 * something.
 */
#include "platform/render/batching/WarmUpGate.h"

#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace barn {
namespace {

TEST(WarmUpGate, AHiddenFrameLetsOneNewStateThroughAndAShownFrameAll) {
  WarmUpGate gate;
  gate.beginFrame(false);
  EXPECT_TRUE(gate.allow(1));
  gate.beginFrame(true);
  // State 1 was let through in the shown frame before, so it leaves this frame's allowance for a
  // new state untouched, and state 2 takes it.
  EXPECT_TRUE(gate.allow(1)) << "known states always draw";
  EXPECT_TRUE(gate.allow(2));
  EXPECT_TRUE(gate.allow(2)) << "the state let through stays allowed within the frame";
  EXPECT_FALSE(gate.allow(3));
  EXPECT_FALSE(gate.allow(4));
  EXPECT_TRUE(gate.heldBack());
  gate.beginFrame(true);
  EXPECT_FALSE(gate.heldBack());
  EXPECT_TRUE(gate.allow(4)) << "a held state may be the next frame's one";
  // Being refused does not make a state known: 3 has to wait again because 4 used up this frame's
  // allowance.
  EXPECT_FALSE(gate.allow(3));
  gate.beginFrame(false);
  EXPECT_TRUE(gate.allow(3));
  EXPECT_TRUE(gate.allow(5));
  EXPECT_FALSE(gate.heldBack());
}

TEST(WarmUpGate, AHiddenFrameRedrawsOneKeptImage) {
  WarmUpGate gate;
  gate.beginFrame(true);
  EXPECT_TRUE(gate.allowRedraw());
  EXPECT_TRUE(gate.allow(1)) << "a redraw and a new state share no budget";
  EXPECT_FALSE(gate.allowRedraw());
  EXPECT_TRUE(gate.heldBack());
  gate.beginFrame(true);
  EXPECT_TRUE(gate.allowRedraw());
  gate.beginFrame(false);
  EXPECT_TRUE(gate.allowRedraw());
  EXPECT_TRUE(gate.allowRedraw());
  EXPECT_FALSE(gate.heldBack());
}

TEST(OverlayHidesScreen, OnlyPlainOpaqueColourOverTheWholeScreen) {
  const Texture picture(4, 4);
  const Texture* someTexture = &picture;
  struct Case {
    std::string name;
    OverlayQuad quad;
    bool hides;
  };
  // The clip equals the quad's own rectangle, so it cuts nothing off, yet the clipped case must
  // still not count as hiding.
  auto quad = [](Rect rect, float alpha, const Texture* texture = nullptr, bool clipped = false) {
    OverlayQuad q;
    q.rect = rect;
    q.color = {1, 0.7f, 0.35f, alpha};
    q.texture = texture;
    q.clipped = clipped;
    q.clip = rect;
    return q;
  };
  const std::vector<Case> cases = {
      {"the whole screen, opaque", quad({0, 0, 540, 960}, 1), true},
      {"beyond the screen", quad({-10, -10, 560, 990}, 1), true},
      {"fading in", quad({0, 0, 540, 960}, 0.99f), false},
      {"a pixel short at the top", quad({0, 0, 540, 959}, 1), false},
      {"a pixel short at the left", quad({1, 0, 539, 960}, 1), false},
      {"textured (may be see-through)", quad({0, 0, 540, 960}, 1, someTexture), false},
      {"clipped", quad({0, 0, 540, 960}, 1, nullptr, true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(overlayHidesScreen({c.quad}, 540, 960), c.hides);
    // Anything on top of a hiding quad changes nothing; a hiding quad anywhere in the list hides.
    EXPECT_EQ(overlayHidesScreen({quad({10, 10, 50, 50}, 1), c.quad, quad({0, 0, 100, 100}, 0.5f)}, 540, 960),
              c.hides);
  }
  EXPECT_FALSE(overlayHidesScreen({}, 540, 960));
  // A screen without size is never reported as hidden, even under a quad that would cover it.
  EXPECT_FALSE(overlayHidesScreen({quad({0, 0, 540, 960}, 1)}, 0, 0));
}

}  // namespace
}  // namespace barn
