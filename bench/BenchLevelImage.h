#pragma once

// A fenced square level image for the benchmarks: walls around and in rows, spikes, one goal,
// an outside margin.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace barn::bench {

inline void drawLevelImage(Texture& image, int size) {
  const Color floor{1, 1, 1, 1}, wall{140 / 255.0f, 140 / 255.0f, 140 / 255.0f, 1}, goal{0, 1, 0, 1},
      spikes{1, 0, 0, 1}, outside{0, 0, 0, 0};
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) {
      Color c = floor;
      if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
        c = outside;
      else if (x == 1 || y == 1 || x == size - 2 || y == size - 2)
        c = wall;
      else if (y % 6 == 0 && x % 9 != 0)
        c = wall;
      else if ((x * 7 + y * 3) % 23 == 0)
        c = spikes;
      image.setPixel(x, y, c);
    }
  image.setPixel(size / 2, size - 4, goal);
}

// The level image of `size` x `size` pixels as PNG bytes.
inline std::vector<uint8_t> levelPng(int size) {
  namespace fs = std::filesystem;
  const fs::path file =
      fs::temp_directory_path() / ("barnslide-level-bench-" + std::to_string(getpid()) + ".png");
  Texture image(size, size);
  drawLevelImage(image, size);
  image.savePng(file.string());
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ignored;
  fs::remove(file, ignored);
  return bytes;
}

}  // namespace barn::bench
