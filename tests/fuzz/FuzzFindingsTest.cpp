#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/serialization/ContentError.h"
#include "platform/serialization/JsonReader.h"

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

// A content file (the first byte picks its kind, as in the content target) must fail to load with
// a content error that names the file.
void refusedContent(const std::vector<uint8_t>& bytes) {
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin() + 1, bytes.end());
  try {
    parseJson(text, "content/meshes/Fuzz.json");
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("content/meshes/Fuzz.json: ", 0), 0u) << error.what();
  }
}

TEST(FuzzFindingsTest, KeptInputsAreReadAsTheyMustBe) {
  const std::vector<Finding> findings = {
      // A PNG whose first data chunk is empty (the decoder copied zero bytes from a null buffer).
      {"level_image/empty-data-chunk.png", refusedImage},
      // A JPEG whose Huffman table overruns the decoder's table: never handed to the decoder.
      {"level_image/jpeg-huffman-table-overrun.jpg", refusedImage},
      // A data chunk claiming more bytes than the file holds made the decoder ask for 2 GiB.
      {"level_image/chunk-past-the-end.png", refusedImage},
      // The same with the claiming chunk's header in the last eight bytes of the file.
      {"level_image/last-chunk-header-past-the-end.png", refusedImage},
      // A number too large for a double escaped the JSON reader as a library exception.
      {"content/number-overflow-mesh", refusedContent},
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
