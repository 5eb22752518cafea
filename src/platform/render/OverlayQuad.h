#pragma once

#include "platform/core/Math.h"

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

}  // namespace barn
