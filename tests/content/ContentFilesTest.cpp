#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// Every file of the game's content reads, in the formats the engine knows: a file that no
// longer fits its format fails here, named, rather than when a level happens to use it.
class ContentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "content-files"); }
  void TearDown() override { removeDataFolder(dataDir); }

  Engine engine;
  fs::path dataDir;
};

TEST_F(ContentFilesTest, EveryAssetFileLoads) {
  AssetStore& store = *engine.system<AssetStore>();
  std::vector<std::string> assets;
  for (const auto& entry : fs::recursive_directory_iterator(store.contentRoot())) {
    if (!entry.is_regular_file()) continue;
    std::string path = entry.path().lexically_relative(store.contentRoot()).generic_string();
    // Scenes are built below and the build list is read by the engine's set-up; the level
    // images' side files are the level tool's notes, not assets.
    if (entry.path().extension() != ".json" || path == "build.json" || path.rfind("scenes/", 0) == 0 ||
        path.rfind("levels/", 0) == 0)
      continue;
    assets.push_back(path);
  }
  ASSERT_GT(assets.size(), 20u);
  for (const std::string& path : assets) {
    try {
      store.load(path);
    } catch (const ContentError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST_F(ContentFilesTest, EveryBuiltSceneBuilds) {
  ContentLibrary& library = *engine.system<ContentLibrary>();
  ASSERT_FALSE(library.buildList().empty());
  for (const std::string& name : library.buildList()) {
    try {
      EXPECT_EQ(library.buildScene(engine, name)->name(), name);
    } catch (const ContentError& error) {
      ADD_FAILURE() << name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace barn
