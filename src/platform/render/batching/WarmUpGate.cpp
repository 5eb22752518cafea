/*
 * Rations costly first draws and redraws while the scene is hidden. beginFrame resets the
 * per-frame allowances and must come before the frame's allow and allowRedraw calls; known states
 * last across frames.
 */
#include "platform/render/batching/WarmUpGate.h"

#include <algorithm>

namespace barn {

bool WarmUpGate::allow(uint32_t state) {
  if (std::find(known_.begin(), known_.end(), state) != known_.end()) return true;
  if (hidden_) {
    if (spent_) {
      // The state stays unknown, so a later frame's request can still use that frame's allowance.
      held_ = true;
      return false;
    }
    spent_ = true;
  }
  known_.push_back(state);
  return true;
}

bool WarmUpGate::allowRedraw() {
  if (!hidden_) return true;
  if (redrawSpent_) {
    held_ = true;
    return false;
  }
  redrawSpent_ = true;
  return true;
}

bool overlayHidesScreen(const std::vector<OverlayQuad>& quads, int width, int height) {
  // Without this, any opaque quad reaching the origin would cover an empty screen.
  if (width <= 0 || height <= 0) return false;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return std::any_of(quads.begin(), quads.end(), [&](const OverlayQuad& q) {
    // A texture may have see-through pixels; a clipped quad may leave part of the screen.
    return !q.texture && !q.clipped && q.color.a >= 1.0f && q.rect.x <= 0 && q.rect.y <= 0 &&
           q.rect.x + q.rect.width >= w && q.rect.y + q.rect.height >= h;
  });
}

}  // namespace barn
