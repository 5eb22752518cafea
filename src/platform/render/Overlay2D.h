#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/runtime/Engine.h"

namespace barn {

class Texture;

// One screen-space quad of the user interface: a rectangle in pixels (y up), drawn with a
// texture region (none: plain colour) tinted by `color`, clipped to `clip` when set.
struct OverlayQuad {
  Rect rect;
  Rect uv{0, 0, 1, 1};
  Color color;
  const Texture* texture = nullptr;
  bool clipped = false;
  Rect clip;
};

// The user interface's drawing for this frame, in back-to-front order. The interface fills
// it in its render step; the renderer draws it over the 3D view and clears it.
class Overlay2D : public EngineSystem {
 public:
  void add(const OverlayQuad& quad) { quads_.push_back(quad); }
  const std::vector<OverlayQuad>& quads() const { return quads_; }
  void clear() { quads_.clear(); }

 private:
  std::vector<OverlayQuad> quads_;
};

}  // namespace barn
