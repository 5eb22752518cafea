#pragma once

#include <cstdint>

namespace barn {

struct RenderSettings {
  int shadowMapSize = 1024;
  // Multisampling of the 3D view; 1 turns it off, 0 chooses: 4 on graphics hardware, off on a
  // software rasteriser (where it would cost four times the frame).
  int samples = 0;
  // On a software rasteriser, keep the image of the static objects between frames and draw
  // only what moves (and the shadows it throws) over a copy of it. Off: every frame in full.
  bool keepStaticView = true;
};

// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int shadowCasters = 0;
  int overlayQuads = 0;
  // The static objects came from the kept view, and through the renderer's own framebuffer
  // when the output's depth buffer cannot take a copy of it.
  bool keptView = false;
  bool keptViewThroughOwnBuffer = false;
  uint64_t framesDrawn = 0;
};

}  // namespace barn
