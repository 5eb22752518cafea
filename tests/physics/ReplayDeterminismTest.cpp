// The same replay gives the same game in every process, whatever the memory layout: the real
// game runs a scene full of touching bodies and triggers twice, in processes whose heaps are
// laid out differently, and the two state dumps must match byte for byte. The scene's objects
// carry ContactLog components, so the dump shows every notification in the order it came.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(BARNSLIDE_TEST_DATA_DIR) / "physics";

class ReplayDeterminismTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    scratch = fs::temp_directory_path() / ("barnslide-determinism-" + std::to_string(random()));
    fs::create_directories(scratch);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }

  // Runs the contact field replay headless and returns the dump's text.
  std::string playContactField(const std::string& name, std::vector<std::string> launcher,
                               const std::vector<std::string>& environment) {
    fs::path run = scratch / name;
    fs::create_directories(run);
    std::vector<std::string> args = std::move(launcher);
    args.insert(args.end(), {BARNSLIDE_EXECUTABLE, "--headless", "--content", (kData / "content").string(),
                             "--data-dir", (run / "data").string(), "--scene", "ContactField", "--frames",
                             "600", "--input", (kData / "contact-field.replay").string(), "--dump",
                             (run / "dump.json").string(), "--random-start", "1"});
    ProcessResult result = runProcess(args, run, environment);
    EXPECT_EQ(result.exitCode, 0) << name << ":\n" << result.err;
    return readWholeFile(run / "dump.json");
  }

  // Without address-space randomisation when this system has setarch and allows it.
  std::vector<std::string> fixedLayoutLauncher() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
      fs::path setarch = fs::path(folder) / "setarch";
      if (folder.empty() || !fs::exists(setarch)) continue;
      if (runProcess({setarch.string(), "-R", "true"}, scratch).exitCode == 0)
        return {setarch.string(), "-R"};
      break;
    }
    return {};
  }

  fs::path scratch;
};

// The path of the first object whose entry differs, to say where two dumps part.
std::string firstDifference(const std::string& a, const std::string& b) {
  nlohmann::json x = nlohmann::json::parse(a, nullptr, false);
  nlohmann::json y = nlohmann::json::parse(b, nullptr, false);
  if (x.is_discarded() || y.is_discarded()) return "a dump is not JSON";
  const auto& xs = x["objects"];
  const auto& ys = y["objects"];
  for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
    if (xs[i] != ys[i]) return xs[i]["path"].get<std::string>() + ":\n" + xs[i].dump() + "\n" + ys[i].dump();
  return "the object lists differ in length";
}

TEST_F(ReplayDeterminismTest, ContactFieldReplayDumpsAlikeInProcessesWithDifferentHeaps) {
  // One process with a fixed layout; the other randomised, with the allocator told to reuse
  // freed memory differently and a larger environment, so objects land elsewhere and in
  // another order relative to each other.
  std::string fixed = playContactField("fixed", fixedLayoutLauncher(), {});
  std::string shuffled = playContactField(
      "shuffled", {},
      {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0",
       "BARNSLIDE_TEST_PADDING=" + std::string(5000, 'x')});
  ASSERT_FALSE(fixed.empty());
  ASSERT_FALSE(shuffled.empty());
  EXPECT_TRUE(fixed == shuffled) << "the dumps differ at " << firstDifference(fixed, shuffled);

  // The replay is worth comparing only while the scene is busy: many notifications, and many
  // frames in which one object hears of several touches, whose order is what could go wrong.
  nlohmann::json dump = nlohmann::json::parse(fixed, nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  size_t entries = 0, crowdedFrames = 0, pickupsTaken = 0;
  for (const auto& object : dump["objects"]) {
    if (object["name"].get<std::string>().rfind("Pickup", 0) == 0 && !object["active"].get<bool>())
      ++pickupsTaken;
    for (const auto& component : object["components"]) {
      if (component["type"] != "ContactLog") continue;
      std::map<std::string, int> perFrame;
      for (const auto& entry : component["fields"]["entries"]) {
        ++entries;
        std::istringstream line(entry.get<std::string>());
        std::string frame;
        line >> frame;
        ++perFrame[frame];
      }
      for (auto& [frame, count] : perFrame) crowdedFrames += count > 1 ? 1 : 0;
    }
  }
  EXPECT_GT(entries, 400u);
  EXPECT_GT(crowdedFrames, 50u);
  EXPECT_GT(pickupsTaken, 0u) << "a pickup taken away ends several touches at once";
}

}  // namespace
}  // namespace barn
