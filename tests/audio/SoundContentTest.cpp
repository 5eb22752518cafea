#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <typeindex>

#include "audio/AudioTestSupport.h"
#include "audio/SOSoundManager.h"
#include "persistence/SOPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/Synth.h"
#include "platform/content/AssetStore.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "support/HeadlessGame.h"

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

// What tells two sounds apart by ear, roughly: how long they last, how bright they are (zero
// crossings a second), how loud, and how soon they reach their loudest.
struct SoundTraits {
  double seconds, crossingsPerSecond, loudness, peakAt;
};

SoundTraits traitsOf(const AudioClip& clip) {
  const std::vector<float>& s = clip.samples();
  double sum = 0;
  int crossings = 0;
  size_t loudest = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    if (std::fabs(s[i]) > std::fabs(s[loudest])) loudest = i;
  }
  double seconds = clip.length();
  return {seconds, crossings / seconds, std::sqrt(sum / static_cast<double>(s.size())),
          static_cast<double>(loudest) / static_cast<double>(s.size())};
}

double traitDistance(const SoundTraits& a, const SoundTraits& b) {
  auto ratio = [](double x, double y) { return std::fabs(std::log(x / y)); };
  return ratio(a.seconds, b.seconds) + ratio(a.crossingsPerSecond, b.crossingsPerSecond) +
         ratio(a.loudness, b.loudness) + std::fabs(a.peakAt - b.peakAt);
}

// Every clip the sound bank and the skins name: made by our synthesiser, never clipped, starting
// and ending in silence (no click when it starts, stops or loops), and no two alike.
TEST(SoundContent, BankAndSkinClipsAreCleanAndDistinct) {
  Engine engine;
  std::filesystem::path dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "sound-content");
  AssetStore& store = *engine.system<AssetStore>();
  std::map<std::string, const AudioClip*> clips;  // by content path
  auto collect = [&](const Tracked& asset, std::type_index type, const std::string& owner) {
    const TypeInfo* info = TypeRegistry::global().find(type);
    ASSERT_NE(info, nullptr);
    for (const FieldInfo& field : info->fields()) {
      nlohmann::json value = field.write(asset);
      bool isClip = field.name == "music" || field.name == "finalMusic" || field.name.rfind("ac", 0) == 0 ||
                    field.name == "shockPlay" || field.name == "sfxWin";
      if (!isClip) continue;
      ASSERT_TRUE(value.is_string()) << owner << " names no clip for " << field.name;
      std::string path = value.get<std::string>();
      clips[path] = &store.get<AudioClip>(path);
    }
  };
  collect(store.get<SOSoundManager>("assets/SOSoundManager.json"), typeid(SOSoundManager), "the sound bank");
  for (const char* skin : {"assets/SOPlayer.json", "assets/skins/Skin0.json", "assets/skins/Skin1.json",
                           "assets/skins/Skin2.json"})
    collect(store.get<SOPlayer>(skin), typeid(SOPlayer), skin);

  std::map<std::string, SoundTraits> traits;
  for (auto& [path, clip] : clips) {
    SCOPED_TRACE(path);
    const std::vector<float>& samples = clip->samples();
    ASSERT_FALSE(samples.empty());
    EXPECT_GT(peak(samples), 0.1f);
    EXPECT_LT(peak(samples), 0.98f) << "clipped";
    EXPECT_LT(std::fabs(samples.front()), 0.02f);
    EXPECT_LT(std::fabs(samples.back()), 0.02f);
    traits[path] = traitsOf(*clip);
  }
  for (auto a = traits.begin(); a != traits.end(); ++a)
    for (auto b = std::next(a); b != traits.end(); ++b)
      EXPECT_GT(traitDistance(a->second, b->second), 0.15) << a->first << " sounds like " << b->first;
  removeDataFolder(dataDir);
}

// A music loop played round and round: no jump where its end meets its start, and it is long
// enough not to tire the ear at once.
TEST(SoundContent, MusicLoopsJoinWithoutAClick) {
  registerAudioLoaders(AssetLoaders::global());
  AssetStore store(BARNSLIDE_CONTENT_DIR);
  for (const char* path : {"audio/MusicLoop.json", "audio/FinalMusic.json"}) {
    SCOPED_TRACE(path);
    const std::vector<float>& s = store.get<AudioClip>(path).samples();
    EXPECT_GE(store.get<AudioClip>(path).length(), 8.0f);
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    float wrapStep = std::fabs(s.front() - s.back());
    EXPECT_LT(wrapStep, 0.01f);
    EXPECT_LE(wrapStep, largestStep);
    // A quiet end: the last 10 ms hold no note that the loop would cut.
    EXPECT_LT(peak(s, s.size() - 441), 0.01f);
  }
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
