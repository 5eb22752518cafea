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

// Inputs the fuzz targets once failed on (tests/data/fuzz/TARGET/, also read by tools/fuzz.sh),
// each fed again to the reader that target drives. A reader must take or refuse every one of
// them, never crash, and say why when it refuses.
struct Finding {
  const char* target;
  std::function<void(const std::vector<uint8_t>&)> read;
};

void decodeLevelImage(const std::vector<uint8_t>& bytes) {
  Texture texture;
  std::string error;
  if (texture.decodePng(bytes, &error)) {
    EXPECT_GT(texture.width(), 0);
    EXPECT_EQ(texture.pixels().size(),
              static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4);
  } else {
    EXPECT_FALSE(error.empty());
  }
}

TEST(FuzzFindingsTest, EveryKeptInputIsTakenOrRefused) {
  const std::vector<Finding> findings = {
      // An image whose first data chunk is empty: the decoder copies zero bytes from nowhere.
      {"level_image", decodeLevelImage},
  };
  const fs::path root = fs::path(BARNSLIDE_TEST_DATA_DIR) / "fuzz";
  size_t inputs = 0;
  for (const Finding& finding : findings) {
    ASSERT_TRUE(fs::is_directory(root / finding.target)) << finding.target;
    for (const auto& entry : fs::directory_iterator(root / finding.target)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      finding.read(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace barn
