#pragma once

#include <vector>

#include "platform/render/OverlayQuad.h"
#include "platform/runtime/Engine.h"

namespace barn {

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
