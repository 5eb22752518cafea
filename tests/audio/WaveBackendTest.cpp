#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Wav.h"
#include "platform/runtime/Engine.h"

extern char** environ;

namespace barn {
namespace {

using namespace audiotest;

// OpenAL reads its configuration once per process, so each recording through its "wave"
// backend runs in a child copy of this test program, which plays one tone on the default
// device and exits.
TEST(AudioWaveBackendChild, PlaysOneTone) {
  const char* volumeText = std::getenv("BARNSLIDE_WAVE_CHILD_VOLUME");
  if (!volumeText) GTEST_SKIP() << "runs only as the child of AudioWaveBackend tests";
  Log::global().setEcho(false);
  {
    Engine engine;
    auto& audio = engine.addSystem<AudioSystem>(engine);
    ASSERT_EQ(audio.output(), AudioOutput::Device);
    std::vector<float> tone(6615);  // 0.15 s of 441 Hz
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 441.0f * i / 44100.0f);
    AudioClip clip{44100, 1, std::move(tone)};
    auto scene = std::make_unique<Scene>(engine, "Wave");
    auto& source = scene->createObject("Speaker").addComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = &clip;
    engine.setActiveScene(std::move(scene));
    source.play();
    source.volume = std::strtof(volumeText, nullptr);
    // The wave backend mixes in real time: keep the frames near the clock.
    for (int i = 0; i < 12; ++i) {
      engine.frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The engine is gone: the device is closed and the file complete.
}

class AudioWaveBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("barnslide-wave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the child at `volume` and reads back what the wave backend wrote.
  WavData record(const std::string& volume) {
    auto wavPath = dir_ / ("out-" + volume + ".wav");
    auto confPath = dir_ / "alsoft.conf";
    std::ofstream(confPath) << "[general]\ndrivers = wave\n[wave]\nfile = " << wavPath.string() << "\n";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (entry.rfind("ALSOFT_", 0) != 0 && entry.rfind("GTEST_", 0) != 0) env.push_back(entry);
    }
    env.push_back("ALSOFT_CONF=" + confPath.string());
    env.push_back("ALSOFT_DRIVERS=wave");
    env.push_back("BARNSLIDE_WAVE_CHILD_VOLUME=" + volume);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=AudioWaveBackendChild.PlaysOneTone";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";

    WavData wav;
    std::string error;
    EXPECT_TRUE(loadWav(wavPath, wav, error)) << error;
    return wav;
  }

  std::filesystem::path dir_;
};

TEST_F(AudioWaveBackend, SourceAtVolumeZeroWritesSilence) {
  WavData wav = record("0");
  ASSERT_GT(wav.samples.size(), 4410u);  // the device ran for a while
  EXPECT_LT(peak(wav.samples), kSilence);
}

TEST_F(AudioWaveBackend, AudibleSourceWritesItsTone) {
  WavData wav = record("1");
  ASSERT_GT(wav.channels, 0);
  // Take the first channel and find the tone in it.
  std::vector<float> first;
  for (size_t i = 0; i < wav.samples.size(); i += static_cast<size_t>(wav.channels))
    first.push_back(wav.samples[i]);
  size_t start = firstSound(first);
  ASSERT_LT(start, first.size());
  EXPECT_GT(peak(first), 0.2f);
  size_t span = static_cast<size_t>(0.1 * wav.sampleRate);
  ASSERT_LE(start + span, first.size());
  EXPECT_NEAR(measuredFrequency(first, wav.sampleRate, start, start + span), 441.0, 20.0);
}

}  // namespace
}  // namespace barn
