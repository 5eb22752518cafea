#pragma once

namespace barn {

// The size of the view in pixels, as the game reads it (portrait, phone-like by default).
struct Screen {
  int width = 540;
  int height = 960;
  float pixelsPerPoint = 1.0f;  // high-DPI displays report more than one pixel per point
};

}  // namespace barn
