#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/OverlayQuad.h"

namespace barn {

// A software rasteriser builds machine code for each new combination of shader, framebuffer
// and blend or depth state the first time a draw uses it: tens of milliseconds each, and a new
// level's first frame meets several at once (its kept view, its own framebuffer, the copy into
// the window). While the picture is hidden under an opaque interface (a loading screen) nothing
// of the scene shows, so the gate lets those first uses through one per frame and the draws
// that would need another wait for a later frame. Likewise one redraw of a kept image (the
// shadows of the static objects, the kept view) per hidden frame: a new level needs each, and
// together they would make its first frame long. A frame that shows lets everything through.
class WarmUpGate {
 public:
  // `hidden`: nothing of this frame's scene will show.
  void beginFrame(bool hidden) {
    hidden_ = hidden;
    spent_ = false;
    redrawSpent_ = false;
    held_ = false;
  }
  // True when a draw with this state may go ahead in this frame (the state is then known).
  bool allow(uint32_t state);
  // True when a kept image may be drawn again in this frame.
  bool allowRedraw();
  // A draw was held back in this frame: what it would have drawn into is incomplete.
  bool heldBack() const { return held_; }
  bool hidden() const { return hidden_; }

 private:
  std::vector<uint32_t> known_;
  bool hidden_ = false, spent_ = false, redrawSpent_ = false, held_ = false;
};

// True when one of the quads is plain opaque colour over the whole screen of this size: the 3D
// view under it cannot show.
bool overlayHidesScreen(const std::vector<OverlayQuad>& quads, int width, int height);

}  // namespace barn
