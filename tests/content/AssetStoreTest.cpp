/*
 * Checks how an AssetStore turns paths below the content folder into shared objects, and how it
 * refuses what it cannot load. The fixture builds a store over the test content folder for each
 * test and registers the test types first. Typed lookups compare addresses to prove that one path
 * gives one object. A table of bad paths then runs through a single parameterised test, which
 * checks the message and that nothing stayed loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentTestTypes.h"
#include "platform/content/AssetStore.h"
#include "platform/render/Texture.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

class AssetStoreTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the types are known to the registry before a data asset is
  // read.
  void SetUp() override {
    Log::global().setEcho(false);
    registerContentTestTypes(TypeRegistry::global());
  }
  AssetStore store{testContentRoot()};
};

TEST_F(AssetStoreTest, DataAssetGetsItsFieldsAndIsLoadedOnce) {
  auto& settings = store.get<TestContentSettings>("assets/Settings.json");
  EXPECT_FLOAT_EQ(settings.speed, 2.5f);
  EXPECT_EQ(settings.count, 3);
  EXPECT_EQ(settings.label, "barn");
  EXPECT_EQ(settings.tint, Color::fromBytes(255, 128, 0, 255));
  EXPECT_EQ(settings.path(), "assets/Settings.json");
  EXPECT_EQ(settings.name(), "Settings");
  // An ASSERT ends the test here, since the next line follows the pointer.
  ASSERT_NE(settings.next, nullptr);
  EXPECT_EQ(settings.next->label, "other");
  // The referenced asset is the store's own copy, not a second one.
  EXPECT_EQ(settings.next, &store.get<TestContentSettings>("assets/Other.json"));
  EXPECT_EQ(&store.load("assets/Settings.json"), &settings);
  // Loading Settings.json also loaded Other.json through its next field. The later lookups found
  // both in place, so the count stays at 2.
  EXPECT_EQ(store.loadedCount(), 2u);
}

TEST_F(AssetStoreTest, PngBecomesATextureWithTheBottomRowFirst) {
  auto& image = store.get<Texture>("images/Tiny.png");
  ASSERT_EQ(image.width(), 2);
  ASSERT_EQ(image.height(), 2);
  uint8_t bytes[4];
  // Row 0 is the bottom, so in this image of height 2 the file's top row is y = 1.
  image.pixelBytes(0, 1, bytes);  // the file's top-left pixel is red
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{255, 0, 0, 255}));
  image.pixelBytes(0, 0, bytes);  // its bottom-left pixel is blue
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0, 0, 255, 255}));
  image.pixelBytes(1, 0, bytes);
  EXPECT_EQ(bytes[3], 0);
}

TEST_F(AssetStoreTest, AssetOfAnotherTypeIsRefused) {
  // The file itself is good and loads as TestContentSettings elsewhere. Only the requested type is
  // wrong, and that must throw rather than hand back a miscast object.
  EXPECT_THROW(store.get<Texture>("assets/Other.json"), ContentError);
}

TEST_F(AssetStoreTest, CodeMadeAssetsAreServedByPath) {
  auto texture = std::make_unique<Texture>(4, 4);
  // Kept before the move below gives the texture to the store, so the lookup can be compared with
  // the original address.
  Texture* made = texture.get();
  store.add("generated/white.png", std::move(texture));
  EXPECT_EQ(&store.get<Texture>("generated/white.png"), made);
  // A path that is already taken is refused, so references handed out for the first texture keep
  // their meaning.
  EXPECT_THROW(store.add("generated/white.png", std::make_unique<Texture>(1, 1)), ContentError);
}

struct BadAsset {
  const char* path;
  std::vector<std::string> fragments;  // every one must appear in the message
};

// GoogleTest finds this by argument lookup and prints the path for a failing row instead of the
// struct's raw bytes.
void PrintTo(const BadAsset& bad, std::ostream* out) {
  *out << '"' << bad.path << '"';
}

class AssetStoreErrorTest : public AssetStoreTest, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(AssetStoreErrorTest, FailsWithOneMessageNamingFileAndField) {
  const BadAsset& bad = GetParam();
  try {
    store.load(bad.path);
    // FAIL returns from the test, so the isLoaded check below runs only after a ContentError was
    // caught.
    FAIL() << "loading " << bad.path << " should fail";
  } catch (const ContentError& error) {
    std::string message = error.what();
    for (auto& fragment : bad.fragments) EXPECT_NE(message.find(fragment), std::string::npos) << message;
  }
  // A failed load must leave no entry behind, or a later request could be served a broken asset.
  EXPECT_FALSE(store.isLoaded(bad.path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AssetStoreErrorTest,
    ::testing::Values(
        BadAsset{"assets/WrongType.json",
                 {"content/assets/WrongType.json: field \"speed\": expected a number, found \"fast\""}},
        BadAsset{"assets/UnknownField.json", {"content/assets/UnknownField.json", "\"sped\"", "no field"}},
        BadAsset{"assets/UnknownType.json", {"content/assets/UnknownType.json", "NoSuchAssetType"}},
        BadAsset{"assets/Malformed.json",
                 {"content/assets/Malformed.json", "malformed JSON", "line 3, column"}},
        BadAsset{"assets/NotThere.json", {"content/assets/NotThere.json", "does not exist"}},
        BadAsset{"assets/MissingRef.json", {"content/assets/Nowhere.json", "does not exist"}},
        BadAsset{"assets/SelfIncluding.json", {"includes itself", "assets/SelfIncluding.json -> "}},
        BadAsset{"assets/LoopA.json",
                 {"includes itself", "assets/LoopA.json -> assets/LoopB.json -> assets/LoopA.json"}},
        BadAsset{"images/Broken.png", {"content/images/Broken.png", "PNG"}},
        BadAsset{"images/Tiny.bmp", {"no loader", ".bmp"}},
        BadAsset{"../content/assets/Other.json",
                 {"\"../content/assets/Other.json\"", "leave the content folder"}},
        BadAsset{"/etc/passwd", {"\"/etc/passwd\"", "relative"}},
        BadAsset{"assets//Other.json", {"empty part"}}, BadAsset{"assets/./Other.json", {"\".\" part"}},
        BadAsset{"assets\\Other.json", {"\"/\""}}, BadAsset{"", {"empty"}}));

// The path text has no ".." part, so only following the link shows that it ends outside the root.
TEST_F(AssetStoreTest, SymbolicLinkOutOfTheContentFolderIsRefused) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path base = fs::temp_directory_path() / ("barnslide-content-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "content");
  fs::create_directories(base / "outside");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // store looks for it.
  std::ofstream(base / "outside" / "secret.json") << R"({"type": "TestContentSettings"})";
  fs::create_directory_symlink(base / "outside", base / "content" / "link");
  AssetStore linked(base / "content");
  EXPECT_THROW(linked.resolve("link/secret.json"), ContentError);
  EXPECT_THROW(linked.load("link/secret.json"), ContentError);
  fs::remove_all(base);
}

}  // namespace
}  // namespace barn
