/*
 * Builds an image's smaller levels by repeated 2 x 2 averaging: mipChain hands halve the previous
 * level's pixels, beginning with the caller's, until both sides are 1. The full-size image is not
 * in the result, so element 0 is the half-size level: a 5 x 2 image gives 2 x 1, then 1 x 1.
 */
#include "platform/render/gl/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace barn {

namespace {

MipLevel halve(int width, int height, const uint8_t* pixels, int channels) {
  MipLevel next;
  next.width = std::max(width / 2, 1);
  next.height = std::max(height / 2, 1);
  const auto texel = static_cast<size_t>(channels);
  next.pixels.resize(static_cast<size_t>(next.width) * static_cast<size_t>(next.height) * texel);
  auto at = [&](int x, int y) {
    return pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * texel;
  };
  for (int y = 0; y < next.height; ++y)
    for (int x = 0; x < next.width; ++x) {
      // A side of 1 stays 1: its texels are averaged along the other side only.
      int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      const uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
      uint8_t* out =
          &next.pixels[(static_cast<size_t>(y) * static_cast<size_t>(next.width) + static_cast<size_t>(x)) *
                       texel];
      // The bytes widen to int, so four of them cannot overflow, and the + 2 rounds to nearest: 0,
      // 0, 1, 1 gives (2 + 2) / 4 = 1.
      for (int i = 0; i < channels; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) / 4);
    }
  return next;
}

}  // namespace

std::vector<MipLevel> mipChain(int width, int height, const std::vector<uint8_t>& pixels, int channels) {
  std::vector<MipLevel> chain;
  if (width <= 0 || height <= 0 || channels <= 0 ||
      pixels.size() <
          static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels))
    return chain;
  const uint8_t* above = pixels.data();
  while (width > 1 || height > 1) {
    chain.push_back(halve(width, height, above, channels));
    width = chain.back().width;
    height = chain.back().height;
    // Taken afresh for every level; halve has finished reading the old one before push_back can
    // move anything.
    above = chain.back().pixels.data();
  }
  return chain;
}

}  // namespace barn
