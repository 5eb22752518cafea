#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTypes.h"
#include "platform/content/AssetStore.h"

namespace barn {
namespace {

using namespace audiotest;

// Every sound the game ships loads through the asset store and stays within range.
TEST(SoundContent, EveryShippedSoundLoads) {
  registerAudioLoaders(AssetLoaders::global());
  AssetStore store(BARNSLIDE_CONTENT_DIR);
  int found = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "audio")) {
    if (entry.path().extension() != ".json") continue;
    ++found;
    std::string path = "audio/" + entry.path().filename().string();
    AudioClip& clip = store.get<AudioClip>(path);
    EXPECT_GT(clip.length(), 0.0f) << path;
    EXPECT_GT(peak(clip.samples()), 0.05f) << path;
    // Ends faded out: no click when the sound stops or loops.
    EXPECT_LT(std::fabs(clip.samples().back()), 0.02f) << path;
  }
  EXPECT_GT(found, 0);
  EXPECT_NEAR(store.get<AudioClip>("audio/MusicLoop.json").length(), 8.0f, 1e-4f);
}

TEST(SoundContent, MalformedSoundFailsNamingFileAndMember) {
  registerAudioLoaders(AssetLoaders::global());
  auto dir = std::filesystem::temp_directory_path() / ("barnslide-sounds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "audio");
  std::ofstream(dir / "audio" / "Bad.json")
      << R"({"type": "SynthClip", "layers": [{"wave": "kazoo", "duration": 1}]})";
  AssetStore store(dir);
  try {
    store.load("audio/Bad.json");
    ADD_FAILURE() << "a bad sound loaded";
  } catch (const ContentError& error) {
    std::string message = error.what();
    EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
    EXPECT_NE(message.find("layers[0].wave"), std::string::npos) << message;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace barn
