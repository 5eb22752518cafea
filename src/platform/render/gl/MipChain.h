#pragma once

#include <cstdint>
#include <vector>

namespace barn {

// The smaller images of a texture's mipmap chain, made on the CPU: on a software rasteriser
// the GL's own mipmap generation compiles shaders on first use, which costs a cold start about
// a fifth of a second for a few small sprites.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // `channels` bytes a texel, rows bottom first
};

// Each level halves the one above (rounding down, at least 1 a side), every texel the average
// of the up to 2 x 2 texels it covers, channel by channel, down to 1 x 1. Empty for an image of
// 1 x 1 or no size, or fewer bytes than its size needs.
std::vector<MipLevel> mipChain(int width, int height, const std::vector<uint8_t>& pixels, int channels = 4);

}  // namespace barn
