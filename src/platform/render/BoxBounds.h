#pragma once

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/render/Matrix4.h"

namespace barn {

// Axis-aligned boxes given by their lowest and highest corner.

// Grows the box lo..hi to hold p.
inline void growBox(Vector3& lo, Vector3& hi, Vector3 p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

// Corner i (0 to 7) of the box lo..hi: bit 0 picks the high x, bit 1 the high y, bit 2 the high z.
inline Vector3 boxCorner(Vector3 lo, Vector3 hi, int i) {
  return {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
}

// The axis-aligned box around the box lo..hi placed by `placement`.
inline void placeBox(const Matrix4& placement, Vector3 lo, Vector3 hi, Vector3& outLo, Vector3& outHi) {
  outLo = outHi = placement.transformPoint(lo);
  for (int i = 1; i < 8; ++i) growBox(outLo, outHi, placement.transformPoint(boxCorner(lo, hi, i)));
}

}  // namespace barn
