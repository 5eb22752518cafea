#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/render/gl/MipChain.h"

namespace barn {
namespace {

// An image whose first channel holds each texel's value and whose other channels (of four)
// are fixed; with one channel, just the values (a coverage image).
std::vector<uint8_t> image(const std::vector<int>& red, int channels = 4) {
  std::vector<uint8_t> pixels;
  for (int r : red) {
    pixels.push_back(static_cast<uint8_t>(r));
    if (channels == 4) pixels.insert(pixels.end(), {10, 20, 255});
  }
  return pixels;
}

TEST(MipChainTest, HalvesDownToOneTexelAveragingWhatEachTexelCovers) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<int> red;
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> lastRed;  // the last level's red channel
  };
  const Case cases[] = {
      {"square", 2, 2, {0, 100, 200, 100}, {{1, 1}}, {100}},
      {"wide", 4, 2, {0, 0, 100, 100, 0, 0, 100, 100}, {{2, 1}, {1, 1}}, {50}},
      // An odd side drops its last column from the average, as the GL's box filter does.
      {"odd", 3, 1, {30, 90, 250}, {{1, 1}}, {60}},
      {"tall", 1, 4, {0, 40, 80, 120}, {{1, 2}, {1, 1}}, {60}},
      {"one texel", 1, 1, {7}, {}, {}},
  };
  for (int channels : {4, 1})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", channels " + std::to_string(channels));
      std::vector<MipLevel> chain = mipChain(c.width, c.height, image(c.red, channels), channels);
      ASSERT_EQ(chain.size(), c.sizes.size());
      for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].width, c.sizes[i].first);
        EXPECT_EQ(chain[i].height, c.sizes[i].second);
        EXPECT_EQ(chain[i].pixels.size(), static_cast<size_t>(chain[i].width * chain[i].height * channels));
      }
      if (!chain.empty()) {
        EXPECT_EQ(chain.back().pixels, image(c.lastRed, channels));
      }
    }
}

TEST(MipChainTest, TooFewPixelsForTheSizeGiveNoChain) {
  EXPECT_TRUE(mipChain(4, 4, image({1, 2, 3})).empty());
  EXPECT_TRUE(mipChain(2, 2, image({1, 2, 3}, 1), 1).empty());
  EXPECT_TRUE(mipChain(2, 2, image({1, 2, 3, 4}), 0).empty());
  EXPECT_TRUE(mipChain(0, 4, {}).empty());
}

}  // namespace
}  // namespace barn
