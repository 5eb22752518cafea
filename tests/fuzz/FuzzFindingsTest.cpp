#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// Inputs the fuzz targets once failed on (tests/data/fuzz/TARGET/FILE, also read again by every
// run of tools/fuzz.sh), each fed to the reader that target drives, with what it must do.
struct Finding {
  const char* file;
  std::function<void(const std::vector<uint8_t>&)> check;
};

// The level image must be refused, with a reason.
void refusedImage(const std::vector<uint8_t>& bytes) {
  Texture texture;
  std::string error;
  EXPECT_FALSE(texture.decodePng(bytes, &error));
  EXPECT_FALSE(error.empty());
}

TEST(FuzzFindingsTest, KeptInputsAreReadAsTheyMustBe) {
  const std::vector<Finding> findings = {
      // A PNG whose first data chunk is empty (the decoder copied zero bytes from a null buffer).
      {"level_image/empty-data-chunk.png", refusedImage},
      // A JPEG whose Huffman table overruns the decoder's table: never handed to the decoder.
      {"level_image/jpeg-huffman-table-overrun.jpg", refusedImage},
  };
  const fs::path root = fs::path(BARNSLIDE_TEST_DATA_DIR) / "fuzz";
  for (const Finding& finding : findings) {
    SCOPED_TRACE(finding.file);
    ASSERT_TRUE(fs::is_regular_file(root / finding.file));
    std::ifstream in(root / finding.file, std::ios::binary);
    finding.check(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
}

}  // namespace
}  // namespace barn
