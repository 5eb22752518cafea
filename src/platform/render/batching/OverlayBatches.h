#pragma once

#include <vector>

#include "platform/render/OverlayQuad.h"

namespace barn {

// One corner of an interface quad, in screen pixels.
struct OverlayVertex {
  float x, y, u, v;
  Color color;
};

// A run of quads drawn with one call: the same texture and the same clipping.
struct OverlayRun {
  int first;  // vertex
  int count;  // vertices, never 0
  const Texture* texture;
  bool clipped;
  int scissorX, scissorY, scissorWidth, scissorHeight;  // whole pixels covering the clip, when clipped
};

// The interface's quads as triangles, in their order. Quads that show nothing (no area, no
// alpha, or clipped to nothing) are left out.
class OverlayBatches {
 public:
  void build(const std::vector<OverlayQuad>& quads);

  const std::vector<OverlayVertex>& vertices() const { return vertices_; }
  const std::vector<OverlayRun>& runs() const { return runs_; }

 private:
  std::vector<OverlayVertex> vertices_;
  std::vector<OverlayRun> runs_;
};

}  // namespace barn
