/*
 * Turns the frame's draw items into one array of instance data and a list of groups that name runs
 * of it. Sorting moves item indices rather than the items; the instances are then written in
 * sorted order, and each joins the last group when it agrees with it in every shared setting. The
 * opaque groups are reordered last, which needs no move of the instances because each group
 * carries its own first index.
 */
#include "platform/render/batching/InstanceBatches.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace barn {

void fillInstance(InstanceData& instance, const DrawItem& item) {
  std::memcpy(instance.model, item.world.m, sizeof instance.model);
  instance.color[0] = item.color.r;
  instance.color[1] = item.color.g;
  instance.color[2] = item.color.b;
  instance.color[3] = item.color.a;
  instance.emission[0] = item.emission.r;
  instance.emission[1] = item.emission.g;
  instance.emission[2] = item.emission.b;
  instance.emission[3] = item.receiveShadows ? 1.0f : 0.0f;
}

// The triple product of the three axes is the determinant of the rotation and scale part. A scale
// of (-1, 1, 1) makes it negative; (-1, -1, 1) is a half turn and stays positive. A scale with a
// zero axis gives 0 and counts as not mirrored.
bool isMirrored(const DrawItem& item) {
  const Matrix4& w = item.world;
  return Vector3::dot(Vector3::cross(w.column(0), w.column(1)), w.column(2)) < 0;
}

void InstanceBatches::build(const std::vector<DrawItem>& items, Vector3 eye, Vector3 forward) {
  order_.resize(items.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Covers the settings the merge below compares, so opaque items that can share a draw become
  // neighbours. Transparency is missing because the partition has already separated it.
  auto key = [&](const DrawItem& d) {
    return std::make_tuple(d.mesh, d.texture, d.unlit, d.smoothness, d.castShadows, d.isStatic,
                           isMirrored(d));
  };
  depths_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    Vector3 centre = (items[i].boundsMin + items[i].boundsMax) * 0.5f;
    depths_[i] = Vector3::dot(centre - eye, forward);
  }
  auto opaqueEnd =
      std::stable_partition(order_.begin(), order_.end(), [&](uint32_t i) { return !items[i].transparent; });
  std::sort(order_.begin(), opaqueEnd, [&](uint32_t a, uint32_t b) {
    auto ka = key(items[a]), kb = key(items[b]);
    if (ka != kb) return ka < kb;
    return depths_[a] < depths_[b];
  });
  // Stable, so transparent items at equal depth keep the order of the items and blend the same way
  // each time.
  std::stable_sort(opaqueEnd, order_.end(), [&](uint32_t a, uint32_t b) { return depths_[a] > depths_[b]; });

  instances_.resize(items.size());
  groups_.clear();
  for (size_t n = 0; n < order_.size(); ++n) {
    const DrawItem& d = items[order_[n]];
    fillInstance(instances_[n], d);
    bool mirrored = isMirrored(d);
    if (!groups_.empty()) {
      DrawGroup& g = groups_.back();
      if (g.mesh == d.mesh && g.texture == d.texture && g.unlit == d.unlit && g.smoothness == d.smoothness &&
          g.castShadows == d.castShadows && g.mirrored == mirrored && g.transparent == d.transparent &&
          g.isStatic == d.isStatic) {
        ++g.count;
        // Needed for transparent groups, which run from far to near; in an opaque group the first
        // instance is already the nearest.
        g.nearest = std::min(g.nearest, depths_[order_[n]]);
        continue;
      }
    }
    groups_.push_back({d.mesh, d.texture, d.unlit, mirrored, d.castShadows, d.transparent, d.isStatic,
                       d.smoothness, static_cast<int>(n), 1, depths_[order_[n]]});
  }
  // Sorting stops at the first transparent group: those must stay farthest first to blend
  // correctly.
  auto firstTransparent =
      std::find_if(groups_.begin(), groups_.end(), [](const DrawGroup& g) { return g.transparent; });
  std::stable_sort(groups_.begin(), firstTransparent,
                   [](const DrawGroup& a, const DrawGroup& b) { return a.nearest < b.nearest; });
}

}  // namespace barn
