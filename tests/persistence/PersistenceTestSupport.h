#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "persistence/BinaryFormatterInPersist.h"
#include "persistence/JsonLoad.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "support/HeadlessGame.h"

namespace barn::testing_support {

// An engine playing the persistence fixture content with a fresh data folder of its own.
// Scenes: "Save Scene" (save component with fileName "test-save", the loading screen's hooks,
// the preference writer) and "Shop Scene" (save component and two shops).
class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(
        engine, std::filesystem::path(BARNSLIDE_TEST_DATA_DIR) / "persistence" / "content", "persistence");
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // Loads a scene as the game does on a scene change; the old scene's save component goes.
  JsonLoad& start(const std::string& scene = "Save Scene") {
    std::string error;
    EXPECT_TRUE(engine.loadSceneNow(scene, &error)) << error;
    engine.frame(1 / 60.f);
    JsonLoad* save = JsonLoad::instance.get();
    if (!save) throw std::runtime_error("the scene has no live JsonLoad");
    return *save;
  }

  Storage& storage() { return *engine.system<Storage>(); }
  std::filesystem::path file(const std::string& name) const { return dataDir / name; }
  std::string saveFile() const { return (dataDir / "test-save.json").string(); }

  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(file(name), std::ios::binary) << text;
  }
  // A second run: the marker exists already.
  void writeMarker() {
    const auto bytes = BinaryFormatterInPersist{true}.toBytes();
    write("test-save.data", std::string(bytes.begin(), bytes.end()));
  }

  Engine engine;
  std::filesystem::path dataDir;
};

}  // namespace barn::testing_support
