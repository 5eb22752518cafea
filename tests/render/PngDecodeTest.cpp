#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace barn {
namespace {

// A 2 x 1 RGB PNG: grey 140 on the left, white on the right.
const std::vector<uint8_t> kTinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b,
    0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xe8,
    0xe9, 0xe9, 0xf9, 0xff, 0xff, 0x3f, 0x00, 0x0e, 0x35, 0x04, 0xa2, 0xb7, 0xef, 0xc2, 0xd8,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

std::vector<uint8_t> withSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = kTinyPng;
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  return png;
}

TEST(PngDecode, ReadsAPngImage) {
  Texture image;
  std::string error;
  ASSERT_TRUE(image.decodePng(kTinyPng, &error)) << error;
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.height(), 1);
}

// A coverage image (a font atlas) keeps one byte a pixel, reads as white at that coverage, and
// is saved as the RGBA picture it stands for; decoding into it makes it a colour image again.
TEST(PngDecode, ACoverageImageReadsAndSavesAsWhiteAtItsCoverage) {
  Texture coverage(2, 1, TextureFormat::Alpha8);
  EXPECT_EQ(coverage.pixels().size(), 2u);
  coverage.setPixel(0, 0, {0.2f, 0.4f, 0.6f, 1});
  coverage.setPixel(1, 0, {1, 1, 1, 0.5f});
  uint8_t left[4], right[4];
  coverage.pixelBytes(0, 0, left);
  coverage.pixelBytes(1, 0, right);
  EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(std::vector<uint8_t>(right, right + 4), (std::vector<uint8_t>{255, 255, 255, 128}));
  EXPECT_EQ(coverage.pixel(5, 0).a, 0.0f) << "outside reads transparent";

  const auto path =
      std::filesystem::temp_directory_path() / ("barnslide-coverage-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(coverage.savePng(path.string()));
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(coverage.decodePng(bytes, &error)) << error;
  EXPECT_EQ(coverage.format(), TextureFormat::Rgba8);
  ASSERT_EQ(coverage.pixels().size(), 8u);
  EXPECT_EQ(coverage.pixels(), (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 128}));
}

// Everything that is not a sound PNG of a sensible size is refused with a reason, before the
// decoder spends time or memory on it.
TEST(PngDecode, RefusesWhatIsNotASensiblePng) {
  std::vector<uint8_t> damagedChunk = kTinyPng;
  damagedChunk[33] = 0x7f;  // the data chunk's length, now far past the file's end
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                    0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0,  0, 40, 0,
                                    0,   0,   1,  0, 0, 0, 1, 0, 0, 0, 1,  0, 24, 0, 0,  0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "not a PNG image"},
      {"a GIF", gif, "not a PNG image"},
      {"a BMP", bmp, "not a PNG image"},
      {"only the signature", std::vector<uint8_t>(kTinyPng.begin(), kTinyPng.begin() + 8), "not a PNG image"},
      {"no pixels", withSize(0, 4), "without pixels"},
      {"a huge picture claimed by a small file", withSize(3000, 3000), "3000 x 3000 pixels"},
      {"a damaged chunk length", damagedChunk, "not a readable image"},
  };
  for (const Case& c : cases) {
    Texture image;
    std::string error;
    EXPECT_FALSE(image.decodePng(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(image.width(), 0) << c.what;
  }
}

}  // namespace
}  // namespace barn
