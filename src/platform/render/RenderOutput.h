#pragma once

namespace barn {

// Where drawn frames go: a window's back buffer or an offscreen image.
struct RenderTarget {
  unsigned framebuffer = 0;  // 0: the window's own
  int width = 0;
  int height = 0;
};

// A GL context with somewhere to draw. The window and the headless context implement it.
class RenderOutput {
 public:
  virtual ~RenderOutput() = default;
  // Makes the context current and says where this frame goes; false when nothing can be
  // drawn now (a minimised window).
  virtual bool beginFrame(RenderTarget& target) = 0;
  // Makes the context current (to release GL objects).
  virtual void makeCurrent() = 0;
};

}  // namespace barn
