#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace barn {

// How a texture's pixels are stored: four bytes of colour, or one byte of coverage for an
// image that is white throughout (a font atlas: a quarter of the memory, here and on the GPU).
enum class TextureFormat { Rgba8, Alpha8 };

// An image kept in memory: level images are read pixel by pixel, UI sprites and font atlases
// are drawn. The renderer uploads it and re-uploads when `version` changes.
class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height, TextureFormat format = TextureFormat::Rgba8);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  // Row 0 is the bottom row, as texture coordinates count; bytesPerPixel() bytes a pixel.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() {
    ++version_;
    return pixels_;
  }
  uint64_t version() const { return version_; }

  // Pixel (x, y), y counted from the bottom row. Out of range reads transparent black; an
  // Alpha8 pixel reads as white at its coverage and keeps only the alpha it is given.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);
  void fill(Color color);
  // Adds transparent rows at the top, keeping every pixel where it is (rows count from the
  // bottom); a height below the present one changes nothing.
  void growHeight(int height);
  // The RGBA bytes of pixel (x, y): exact matching of palette colours uses these.
  void pixelBytes(int x, int y, uint8_t out[4]) const;

  // The longest side of an image decoded at all (our sprites are 96 pixels, levels at most 256
  // cells a side): larger ones are refused from their header,
  // before any pixel is decoded (a small file can claim a huge picture).
  static constexpr int kMaxSide = 1024;

  // Decodes a PNG (any channel layout, converted to Rgba8); nothing but PNG is read, whatever
  // other format the bytes may hold. Returns false with a reason.
  bool decodePng(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  // Writes the image as an RGBA PNG file (the top row first, as image files expect).
  bool savePng(const std::string& filePath) const;

  // Pixel-art images (level images) are sampled without filtering.
  bool filterNearest = false;

 private:
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::Rgba8;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace barn
