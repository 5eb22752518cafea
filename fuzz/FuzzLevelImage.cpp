// The level image path: any bytes decoded as a PNG by the texture (with the decoder built into
// this target), then every pixel read as the level builder reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/render/Texture.h"

namespace {

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(barn::fuzz::contentFolder()))
    if (entry.is_regular_file() && entry.path().extension() == ".png" && entry.file_size() < 64 * 1024)
      keepInput(barn::fuzz::readFile(entry.path()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::startingInputMode(writeStartingInputs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  barn::Texture texture;
  std::string error;
  if (!texture.decodePng(std::vector<uint8_t>(data, data + size), &error)) {
    if (error.empty()) barn::fuzz::fail("a refused image without a reason");
    return 0;
  }
  if (texture.width() <= 0 || texture.height() <= 0 ||
      texture.pixels().size() !=
          static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4)
    barn::fuzz::fail("a decoded image whose pixels do not match its size");
  // Every cell is read as the level builder reads it; outside the image reads transparent black.
  uint8_t rgba[4];
  for (int y = 0; y < texture.height(); ++y)
    for (int x = 0; x < texture.width(); ++x) texture.pixelBytes(x, y, rgba);
  texture.pixelBytes(texture.width(), 0, rgba);
  if (rgba[0] || rgba[1] || rgba[2] || rgba[3]) barn::fuzz::fail("a pixel outside the image is not empty");
  return 0;
}
