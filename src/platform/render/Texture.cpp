/*
 * Holds an image as one tightly packed byte array, bottom row first, and converts between that
 * layout and colours or PNG files. Pixel access comes down to the same index, y * width + x,
 * scaled by four for Rgba8. Every change made here raises version_, which tells the renderer to
 * upload again. PNG files run top to bottom, so decodePng and savePng each reverse the rows.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace barn {

// bytesPerPixel() reads format_, so format_ has to be initialised before pixels_, as the member
// order ensures. Sizes are widened before multiplying to avoid int overflow. A 3 x 2 image takes
// 24 bytes as Rgba8 and 6 as Alpha8, all zero at first.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(width),
      height_(height),
      format_(format),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel()),
              0) {}

Color Texture::pixel(int x, int y) const {
  uint8_t b[4];
  pixelBytes(x, y, b);
  return Color::fromBytes(b[0], b[1], b[2], b[3]);
}

void Texture::pixelBytes(int x, int y, uint8_t out[4]) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    std::memset(out, 0, 4);
    return;
  }
  // In an image 4 wide, pixel (1, 2) has index 9: byte 9 in Alpha8, bytes 36 to 39 in Rgba8.
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  if (format_ == TextureFormat::Alpha8) {
    out[0] = out[1] = out[2] = 255;
    out[3] = pixels_[at];
    return;
  }
  std::memcpy(out, &pixels_[at * 4], 4);
}

namespace {
uint8_t toByte(float v) {
  // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 128. Clamping first keeps the
  // result within 0 to 255, as 255.5 still truncates to 255.
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

void Texture::setPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  // Raised only after the range check, so a write outside the image causes no upload.
  ++version_;
  if (format_ == TextureFormat::Alpha8) {
    pixels_[at] = toByte(color.a);
    return;
  }
  uint8_t* p = &pixels_[at * 4];
  p[0] = toByte(color.r);
  p[1] = toByte(color.g);
  p[2] = toByte(color.b);
  p[3] = toByte(color.a);
}

void Texture::fill(Color color) {
  // A glyph atlas page fills a quarter of a million pixels before the first frame.
  ++version_;
  if (format_ == TextureFormat::Alpha8) {
    std::fill(pixels_.begin(), pixels_.end(), toByte(color.a));
    return;
  }
  // The colour is converted once and then copied to each pixel.
  const uint8_t rgba[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  for (size_t at = 0; at < pixels_.size(); at += 4) std::memcpy(&pixels_[at], rgba, 4);
}

void Texture::growHeight(int height) {
  if (height <= height_) return;
  height_ = height;
  // Row 0 comes first in memory and the width stays the same, so growing the end of the array
  // moves no existing pixel. An Rgba8 image going from 4 x 2 to 4 x 3 grows from 32 to 48 bytes,
  // and the last 16 are the new top row.
  pixels_.resize(
      static_cast<size_t>(width_) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel()), 0);
  ++version_;
}

// The members are written only after decoding has succeeded, so a rejected file leaves the current
// image and version as they were.
bool Texture::decodePng(const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [error](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  // The signature, then the header chunk, which must come first: its size is read before the
  // picture is decoded.
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the header chunk's length and type, then its 13 data bytes: 29 in all, enough
  // for the fixed offsets read below.
  constexpr size_t kHeaderEnd = 8 + 8 + 13;
  if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
    return fail("not a PNG image (only PNG files are read)");
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return fail("the file is too large");
  auto bigEndian = [&bytes](size_t at) {
    // Each byte is widened to unsigned before its shift, since a high byte shifted by 24 would not
    // fit a signed int. Bytes 0, 0, 1, 0 give 256.
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  if (bigEndian(8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return fail("a damaged PNG image: it does not start with its header");
  const uint32_t claimedWidth = bigEndian(16), claimedHeight = bigEndian(20);
  if (claimedWidth == 0 || claimedHeight == 0) return fail("a PNG image without pixels");
  if (claimedWidth > static_cast<uint32_t>(kMaxSide) || claimedHeight > static_cast<uint32_t>(kMaxSide))
    return fail("the image is " + std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) +
                " pixels; at most " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) +
                " are read");
  // Every chunk must fit in the file: the decoder sizes its buffer from a data chunk's claimed
  // length before it reads the chunk, so a few bytes could otherwise ask for gigabytes.
  // A chunk's length and type are 8 bytes; its data and check value follow.
  for (size_t at = 8; bytes.size() - at >= 8;) {
    const uint32_t length = bigEndian(at);
    // The first test keeps the subtraction in the second from wrapping. With 20 bytes left, a
    // length of up to 8 passes. A passing chunk ends within the file, so at never exceeds
    // bytes.size() and the loop condition cannot wrap either.
    if (bytes.size() - at < 12 || length > bytes.size() - at - 12)
      return fail("not a readable image: a chunk runs past the end of the file");
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
    at += 12 + static_cast<size_t>(length);
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // is not used.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    return fail(std::string("not a readable image: ") + (reason ? reason : "the decoder gave no reason"));
  }
  width_ = w;
  height_ = h;
  format_ = TextureFormat::Rgba8;
  pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  // Image files store the top row first; we keep row 0 at the bottom.
  size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, file row 0 goes to row 2 and file row 2 to row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * row], data + static_cast<size_t>(y) * row, row);
  stbi_image_free(data);
  ++version_;
  return true;
}

bool Texture::savePng(const std::string& filePath) const {
  if (width_ <= 0 || height_ <= 0) return false;
  const size_t row = static_cast<size_t>(width_) * 4;
  // The rows are turned over in a separate RGBA copy, so the texture itself is untouched. Alpha8
  // pixels go through pixelBytes and are written as white with their coverage as alpha.
  std::vector<uint8_t> flipped(row * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = &flipped[static_cast<size_t>(height_ - 1 - y) * row];
    if (format_ == TextureFormat::Rgba8)
      std::memcpy(out, &pixels_[static_cast<size_t>(y) * row], row);
    else
      for (int x = 0; x < width_; ++x) pixelBytes(x, y, out + static_cast<size_t>(x) * 4);
  }
  return stbi_write_png(filePath.c_str(), width_, height_, 4, flipped.data(), static_cast<int>(row)) != 0;
}

}  // namespace barn
