/*
 * Works out which screen rectangles moving shadows can touch and which static objects have to be
 * drawn again inside them. Each moving caster's padded box, with its shadow on the floor, becomes
 * a pixel rectangle; overlapping rectangles are merged, and the static opaque items under each are
 * sorted into instanced groups. The patches, groups and instances are rebuilt on every call, while
 * the static items' own rectangles are kept until the view, the size or an item's box changes.
 */
#include "platform/render/batching/ShadowPatches.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/render/BoxBounds.h"

namespace barn {

namespace {

using PixelRect = std::array<float, 4>;

void growRect(PixelRect& r, float x, float y) {
  r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x), std::max(r[3], y)};
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

}  // namespace

void ShadowPatches::build(const std::vector<DrawItem>& items, float floorY, const Matrix4& viewProjection,
                          Vector3 lightTravel, int width, int height, float padding) {
  patches_.clear();
  groups_.clear();
  instances_.clear();
  // Light from below the horizon throws shadows upwards, past any floor, and a point behind a
  // perspective camera has no place on screen: then the whole view is shaded again.
  bool everywhere = lightTravel.y > -1e-3f;
  bool anyCaster = false;
  // False when the point is behind the camera.
  auto toPixels = [&](Vector3 p, PixelRect& r) {
    float w = viewProjection.at(3, 0) * p.x + viewProjection.at(3, 1) * p.y + viewProjection.at(3, 2) * p.z +
              viewProjection.at(3, 3);
    if (w <= 1e-6f) return false;
    Vector3 ndc = viewProjection.projectPoint(p);
    growRect(r, (ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
             (ndc.y * 0.5f + 0.5f) * static_cast<float>(height));
    return true;
  };
  auto boxToPixels = [&](Vector3 lo, Vector3 hi, PixelRect& r, bool withShadow) {
    bool seen = true;
    for (int i = 0; i < 8; ++i) {
      Vector3 c = boxCorner(lo, hi, i);
      seen &= toPixels(c, r);
      if (withShadow && !everywhere) {
        // Steps along the light until the corner reaches the floor: from height 3 to floor 0 with
        // lightTravel.y = -0.5, t = 6. The everywhere test keeps the divisor at -0.001 or below,
        // and a corner at or under the floor gives t <= 0 and adds no shadow point.
        float t = (floorY - c.y) / lightTravel.y;
        if (t > 0) seen &= toPixels(c + lightTravel * t, r);
      }
    }
    return seen;
  };
  // Inside out on purpose: the first point grown into it replaces all four sides.
  const PixelRect empty{1e30f, 1e30f, -1e30f, -1e30f};
  rects_.clear();
  Vector3 pad{padding, padding, padding};
  for (const DrawItem& d : items) {
    if (d.isStatic || !d.castShadows || d.transparent) continue;
    anyCaster = true;
    // The caster and where its shadow can reach, down to the lowest point of the scene.
    PixelRect r = empty;
    if (!boxToPixels(d.boundsMin - pad, d.boundsMax + pad, r, true)) everywhere = true;
    // Rounds outwards with two pixels to spare, then clamps to the screen: 10.4 to 30.2 becomes 8
    // to 33. A caster wholly off screen ends with its sides crossed or equal and is dropped by the
    // next test.
    r = {std::max(std::floor(r[0]) - 2, 0.0f), std::max(std::floor(r[1]) - 2, 0.0f),
         std::min(std::ceil(r[2]) + 2, static_cast<float>(width)),
         std::min(std::ceil(r[3]) + 2, static_cast<float>(height))};
    if (r[0] < r[2] && r[1] < r[3]) rects_.push_back(r);
  }
  if (everywhere && anyCaster)
    rects_.assign(1, {0, 0, static_cast<float>(width), static_cast<float>(height)});
  // A merged rectangle can reach others it did not touch before, so the search starts over after
  // each merge. Every merge removes one rectangle, which ends the loop, and the survivors share no
  // pixels, so no pixel belongs to two patches.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects_.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j)
        if (overlap(rects_[i], rects_[j])) {
          growRect(rects_[i], rects_[j][0], rects_[j][1]);
          growRect(rects_[i], rects_[j][2], rects_[j][3]);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
  }
  if (rects_.empty()) return;

  // The kept rectangles hold item indices, so a changed item count or a box that differs at any
  // position discards them all.
  bool sameItems = rectsValid_ && rectsWidth_ == width && rectsHeight_ == height &&
                   rectsFrom_.size() == items.size() &&
                   std::equal(std::begin(viewProjection.m), std::end(viewProjection.m), rectsView_.m);
  for (size_t i = 0; sameItems && i < items.size(); ++i) {
    const DrawItem& d = items[i];
    sameItems = rectsFrom_[i] == ItemBox{d.boundsMin, d.boundsMax, d.isStatic && !d.transparent};
  }
  if (!sameItems) {
    itemRects_.clear();
    rectsFrom_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const DrawItem& d = items[i];
      rectsFrom_[i] = {d.boundsMin, d.boundsMax, d.isStatic && !d.transparent};
      // Items that are not static and opaque still have their entry in rectsFrom_, which keeps it
      // in step with items, but get no rectangle.
      if (!rectsFrom_[i].under) continue;
      PixelRect r = empty;
      if (!boxToPixels(d.boundsMin, d.boundsMax, r, false))
        r = {-1e30f, -1e30f, 1e30f, 1e30f};  // reaches behind the camera: anywhere
      itemRects_.push_back({static_cast<uint32_t>(i), r});
    }
    rectsView_ = viewProjection;
    rectsWidth_ = width;
    rectsHeight_ = height;
    rectsValid_ = true;
  }
  auto key = [&](uint32_t i) {
    const DrawItem& d = items[i];
    return std::make_tuple(d.mesh, d.texture, d.unlit, d.smoothness, isMirrored(d));
  };
  for (const PixelRect& r : rects_) {
    under_.clear();
    for (const ItemRect& item : itemRects_)
      if (overlap(item.rect, r)) under_.push_back(item.index);
    if (under_.empty()) continue;
    // Sorting puts items with equal keys side by side, which the grouping below relies on, as it
    // compares each item only with the one before.
    std::sort(under_.begin(), under_.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    Patch patch{static_cast<int>(r[0]),        static_cast<int>(r[1]), static_cast<int>(r[2] - r[0]),
                static_cast<int>(r[3] - r[1]), groups_.size(),         0};
    for (size_t n = 0; n < under_.size(); ++n) {
      const DrawItem& d = items[under_[n]];
      int index = static_cast<int>(instances_.size());
      instances_.emplace_back();
      fillInstance(instances_.back(), d);
      // The n > 0 test makes each patch open its own group; otherwise its first item could be
      // counted into the previous patch's last group.
      if (n > 0 && key(under_[n]) == key(under_[n - 1])) {
        ++groups_.back().count;
        continue;
      }
      groups_.push_back(
          {d.mesh, d.texture, d.unlit, isMirrored(d), d.castShadows, false, true, d.smoothness, index, 1, 0});
    }
    patch.groupCount = groups_.size() - patch.firstGroup;
    patches_.push_back(patch);
  }
}

}  // namespace barn
