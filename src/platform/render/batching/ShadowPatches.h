#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/FrameScene.h"
#include "platform/render/batching/InstanceBatches.h"

namespace barn {

// Where the kept view of the static objects must be shaded again: the screen rectangles where
// moving casters' shadows can fall, each with the static objects under it, batched.
class ShadowPatches {
 public:
  // A scissor rectangle in pixels and its run of groups().
  struct Patch {
    int x, y, width, height;
    size_t firstGroup, groupCount;
  };

  // `floorY`: the lowest point of the scene, where shadows end. `lightTravel`: where the light
  // goes. `padding` (world units) widens every caster's box for the soft shadow's edge.
  void build(const std::vector<DrawItem>& items, float floorY, const Matrix4& viewProjection,
             Vector3 lightTravel, int width, int height, float padding);

  const std::vector<Patch>& patches() const { return patches_; }
  const std::vector<DrawGroup>& groups() const { return groups_; }
  const std::vector<InstanceData>& instances() const { return instances_; }

 private:
  using PixelRect = std::array<float, 4>;  // x0, y0, x1, y1

  std::vector<Patch> patches_;
  std::vector<DrawGroup> groups_;
  std::vector<InstanceData> instances_;
  std::vector<PixelRect> rects_;
  struct ItemRect {
    uint32_t index;  // in the items
    PixelRect rect;
  };
  std::vector<ItemRect> itemRects_;  // the static, opaque items, in order
  // What itemRects_ were worked out from: the static objects stand still from frame to frame,
  // so their rectangles are projected again only when the view or one of their boxes changes.
  struct ItemBox {
    Vector3 lo, hi;
    bool under = false;  // static and opaque: shaded again under a patch
    bool operator==(const ItemBox&) const = default;
  };
  std::vector<ItemBox> rectsFrom_;
  Matrix4 rectsView_;
  int rectsWidth_ = 0, rectsHeight_ = 0;
  bool rectsValid_ = false;
  std::vector<uint32_t> under_;
};

}  // namespace barn
