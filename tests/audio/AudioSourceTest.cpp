/*
 * Checks what an audio source plays and what state it reports. The main fixture mixes into a
 * recording that advances with the engine's frames, so starts, pauses and ends can be compared as
 * sample positions instead of being timed by a clock. A second group takes the sound away, through
 * a device that cannot be opened or with no audio system at all, and expects the same changes of
 * state in the same frames. The log is global, so the tests that count messages start from a
 * cleared one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Wav.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

using namespace audiotest;

constexpr int kRate = 44100;
constexpr float kFrame = 0.02f;  // 882 samples a frame

// A scene with one audio source, mixed by the recorder in step with game time.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    Log::global().setEcho(false);
    Log::global().clear();
    auto scene = std::make_unique<Scene>(engine, "Test");
    SceneObject& speaker = scene->createObject("Speaker");
    source = &speaker.addComponent<AudioSource>();
    // Switched off before the scene becomes active, so nothing sounds until a test asks for it.
    source->playOnAwake = false;
    source->clip = &clip;
    // The engine takes over the scene, and source remains a borrowed pointer into it.
    engine.setActiveScene(std::move(scene));
  }

  void run(float seconds) {
    // Rounded, because a quotient such as 0.3f / 0.02f may land just below 15 and truncation would
    // then lose a frame.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  const std::vector<float>& recorded() const { return audio.recording(); }
  // Turns a time into a sample index, for example 0.25 s into 11025.
  static size_t at(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

  Engine engine;
  // The initialiser uses engine, so engine has to be declared above it. The system is in place
  // before the constructor's body hands over the scene.
  AudioSystem& audio = engine.addSystem<AudioSystem>(engine, AudioSettings{AudioOutput::Recorder, "", kRate});
  // A quarter second at a steady level: its start, end and loudness are easy to read back.
  AudioClip clip{kRate, 1, std::vector<float>(static_cast<size_t>(kRate / 4), 0.5f)};
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, VolumeScalesWhatIsWritten) {
  // The clip's level is 0.5, so volume 0.5 gives 0.25. Volume 1.7 counts as 1 and gives 0.5, not
  // 0.85.
  const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {1.7f, 0.5f}};
  for (auto [volume, expected] : cases) {
    audio.clearRecording();
    source->volume = volume;
    source->play();
    // Longer than the clip's 0.25 s, so each volume starts with the previous sound finished.
    run(0.3f);
    EXPECT_NEAR(peak(recorded()), expected, 1e-3f) << "volume " << volume;
    if (volume == 0) {
      EXPECT_EQ(soundingSamples(recorded()), 0u);
    }
  }
}

TEST_F(AudioSourceTest, TurningDownRightAfterPlayLeaksNothing) {
  // The game starts a sound and then sets its volume to 0 when effects are switched off.
  engine.frame(kFrame);
  source->play();
  // Changed after play() with no frame in between, so the mixer has to use the values current when
  // it mixes, not those at the call.
  source->volume = 0;
  source->pitch = 0;
  EXPECT_TRUE(source->isPlaying());
  run(0.3f);
  EXPECT_EQ(soundingSamples(recorded()), 0u);
  EXPECT_TRUE(source->isPlaying());  // at pitch 0 the clip never gets anywhere
}

TEST_F(AudioSourceTest, ClipPlaysOnceForItsLength) {
  source->play();
  // Twelve frames reach 0.24 s, just short of the clip's 0.25 s, and the thirteenth passes its
  // end.
  run(0.24f);
  EXPECT_TRUE(source->isPlaying());
  run(0.02f);
  EXPECT_FALSE(source->isPlaying());
  run(0.2f);
  EXPECT_EQ(firstSound(recorded()), 0u);
  // The sound stops at sample 11025, inside the thirteenth frame, so the end is not rounded to a
  // whole frame.
  EXPECT_EQ(endOfSound(recorded()), at(0.25));
}

TEST_F(AudioSourceTest, DelayedPlayStartsLateInGameTime) {
  run(0.1f);
  // Asked for at 0.1 s, so the sound starts at 0.1 + 0.3 = 0.4 s and ends 0.25 s later, at 0.65 s.
  source->playDelayed(0.3f);
  EXPECT_TRUE(source->isPlaying());  // waiting counts as playing
  run(0.2f);
  EXPECT_EQ(soundingSamples(recorded()), 0u);
  run(0.5f);
  EXPECT_EQ(firstSound(recorded()), at(0.4));
  EXPECT_EQ(endOfSound(recorded()), at(0.65));
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DelayedPlayAskedForDuringAFrameCountsFromThatFrame) {
  // Asks for the delayed sound from inside a frame's update, and the done flag keeps it to one
  // request.
  struct DelayOnFirstUpdate : Component {
    AudioSource* target = nullptr;
    bool done = false;
    void onUpdate() override {
      if (!done) target->playDelayed(0.1f);
      done = true;
    }
  };
  run(0.04f);
  auto& trigger = source->object().addComponent<DelayOnFirstUpdate>();
  trigger.target = source;
  run(0.4f);
  // The request falls in the third frame, which covers 0.04 to 0.06 s. The delay counts from that
  // frame's start, giving 0.14 s, where counting from its end would give 0.16 s.
  EXPECT_EQ(firstSound(recorded()), at(0.14));
}

TEST_F(AudioSourceTest, PauseHoldsTheSoundAndUnPauseGoesOn) {
  source->play();
  run(0.1f);
  source->pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  run(0.2f);
  source->unPause();
  EXPECT_TRUE(source->isPlaying());
  run(0.3f);
  // The search begins at 0.1 s to skip the part before the pause. The remaining 0.15 s then runs
  // from 0.3 to 0.45 s.
  EXPECT_EQ(firstSound(recorded(), at(0.1)), at(0.3));
  EXPECT_EQ(endOfSound(recorded()), at(0.45));
  // The total equals the full clip, so the pause neither dropped nor repeated a sample.
  EXPECT_EQ(soundingSamples(recorded()), at(0.25));
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseDuringADelayHoldsTheCountdown) {
  source->playDelayed(0.2f);
  run(0.1f);
  source->pause();
  run(0.3f);
  source->unPause();
  run(0.4f);
  // Half of the 0.2 s delay had passed at the pause. The other 0.1 s runs after the resume at 0.4
  // s, so the sound starts at 0.5 s.
  EXPECT_EQ(firstSound(recorded()), at(0.5));
}

TEST_F(AudioSourceTest, PitchChangesTheLength) {
  // The expected length is 0.25 s divided by the pitch.
  const std::pair<float, double> cases[] = {{1.0f, 0.25}, {2.0f, 0.125}, {0.5f, 0.5}, {1.25f, 0.2}};
  for (auto [pitch, seconds] : cases) {
    audio.clearRecording();
    source->pitch = pitch;
    source->play();
    run(0.6f);
    // An end can fall between samples: at pitch 2 it lies at 5512.5. A few samples of slack are
    // therefore allowed.
    EXPECT_NEAR(static_cast<double>(endOfSound(recorded())), static_cast<double>(at(seconds)), 4.0)
        << "pitch " << pitch;
    EXPECT_FALSE(source->isPlaying()) << "pitch " << pitch;
  }
  source->pitch = 0.5f;
  source->play();
  run(0.48f);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopGoesOnUntilStopped) {
  source->loop = true;
  source->play();
  run(0.8f);
  EXPECT_TRUE(source->isPlaying());
  // 0.8 s holds more than three passes of the clip, and the full count shows there is no gap where
  // one pass meets the next.
  EXPECT_EQ(soundingSamples(recorded()), at(0.8));
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  run(0.1f);
  EXPECT_EQ(endOfSound(recorded()), at(0.8));
}

TEST_F(AudioSourceTest, PlayingAgainRestartsFromTheBeginning) {
  source->play();
  run(0.1f);
  source->play();
  run(0.4f);
  // The restart at 0.1 s plays the whole 0.25 s again, so the sound lasts until 0.35 s. Carrying
  // on would have ended it at 0.25 s.
  EXPECT_EQ(soundingSamples(recorded()), at(0.35));
  EXPECT_EQ(endOfSound(recorded()), at(0.35));
}

TEST_F(AudioSourceTest, DeactivatingStopsAndAnInactiveSourceRefusesToPlay) {
  source->play();
  run(0.1f);
  source->object().setActive(false);
  EXPECT_FALSE(source->isPlaying());
  run(0.1f);
  EXPECT_EQ(endOfSound(recorded()), at(0.1));
  source->play();
  EXPECT_FALSE(source->isPlaying());
  // The constructor cleared the log, so this one message comes from the refused play() above.
  EXPECT_EQ(Log::global().count("AudioSource on 'Speaker': cannot play while disabled"), 1);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
  // Negative and quieter than the usual clip, so a single sample tells which of the two is heard.
  AudioClip other{kRate, 1, std::vector<float>(static_cast<size_t>(kRate), -0.25f)};
  source->play();
  run(0.1f);
  source->clip = &other;
  // Nothing sounds from 0.1 to 0.2 s: the new clip waits for its own play().
  run(0.1f);
  EXPECT_FALSE(source->isPlaying());
  source->play();
  run(0.1f);
  EXPECT_EQ(endOfSound(recorded()), at(0.3));
  EXPECT_NEAR(recorded()[at(0.25)], -0.25f, 1e-4f);
  EXPECT_EQ(soundingSamples(recorded()), at(0.2));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
  SceneObject& jingle = engine.activeScene().createObject("Jingle");
  // Inactive while it is set up, so the clip and volume are in place when activation starts the
  // sound. playOnAwake is left at its default, which has to be on for this test.
  jingle.setActive(false);
  auto& onAwake = jingle.addComponent<AudioSource>();
  onAwake.clip = &clip;
  onAwake.volume = 0.5f;
  jingle.setActive(true);
  EXPECT_TRUE(onAwake.isPlaying());
  run(0.1f);
  EXPECT_NEAR(peak(recorded()), 0.25f, 1e-3f);
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
  // A looping clip would not end by itself, so the silence has to come from destroying the object.
  source->loop = true;
  source->play();
  run(0.1f);
  source->object().destroy();
  run(0.1f);
  EXPECT_EQ(endOfSound(recorded()), at(0.1));
}

TEST_F(AudioSourceTest, RecordingSavesAsAWavFile) {
  source->play();
  run(0.3f);
  // The process id keeps test processes that run at the same time from sharing a file.
  auto path =
      std::filesystem::temp_directory_path() / ("barnslide-rec-" + std::to_string(::getpid()) + ".wav");
  std::string error;
  ASSERT_TRUE(audio.saveRecording(path, error)) << error;
  WavData wav;
  ASSERT_TRUE(loadWav(path, wav, error)) << error;
  std::filesystem::remove(path);
  EXPECT_EQ(wav.sampleRate, kRate);
  // The file holds the whole recording with its silent tail: 13230 samples, of which the first
  // 11025 sound.
  EXPECT_EQ(wav.samples.size(), at(0.3));
  EXPECT_EQ(endOfSound(wav.samples), at(0.25));
}

// Without a sound device the game must behave exactly as with one, only silently.
void expectStateWithoutSound(Engine& engine, AudioSource& source) {
  // Five frames use up the delay, the ten paused frames count for nothing, and twelve more bring
  // the clip to 0.24 s. One further frame passes its end at 0.25 s.
  source.playDelayed(0.1f);
  for (int i = 0; i < 5; ++i) engine.frame(kFrame);
  EXPECT_TRUE(source.isPlaying());
  source.pause();
  for (int i = 0; i < 10; ++i) engine.frame(kFrame);
  EXPECT_FALSE(source.isPlaying());
  source.unPause();
  for (int i = 0; i < 12; ++i) engine.frame(kFrame);
  EXPECT_TRUE(source.isPlaying());
  // time() is the position in the clip, so neither the delay nor the pause is part of it.
  EXPECT_NEAR(source.time(), 0.24, 1e-4);
  engine.frame(kFrame);
  EXPECT_FALSE(source.isPlaying());
}

struct Speaker {
  explicit Speaker(Engine& engine) {
    auto scene = std::make_unique<Scene>(engine, "Quiet");
    source = &scene->createObject("Speaker").addComponent<AudioSource>();
    source->playOnAwake = false;
    // The source points at this object's own clip, so a Speaker has to stay where it was built and
    // outlive the playing.
    source->clip = &clip;
    engine.setActiveScene(std::move(scene));
  }
  AudioClip clip{kRate, 1, std::vector<float>(static_cast<size_t>(kRate / 4), 0.5f)};
  AudioSource* source;
};

TEST(AudioWithoutDevice, MissingDeviceWarnsOnceAndSourcesKeepTime) {
  Log::global().setEcho(false);
  Log::global().clear();
  Engine engine;
  auto& audio =
      engine.addSystem<AudioSystem>(engine, AudioSettings{AudioOutput::Device, "no such sound card"});
  // No frame has run yet, and the failed opening is already reflected here.
  EXPECT_EQ(audio.output(), AudioOutput::Silent);
  EXPECT_EQ(Log::global().count("Audio: the sound device 'no such sound card' could not be opened; the game "
                                "plays without sound"),
            1);
  Speaker speaker(engine);
  expectStateWithoutSound(engine, *speaker.source);
  // Playing, pausing and resuming without a device add no messages of their own.
  EXPECT_EQ(Log::global().lines().size(), 1u);
}

// The device opens on a worker once the first picture is up (the end of the second frame), or
// at its first use before then; whichever starts it, it is settled exactly once, on the main
// thread, and an engine that closes before either never opens it.
TEST(AudioWithoutDevice, TheDeviceOpensOnItsThreadAfterTheFirstPictureOrAtItsFirstUse) {
  Log::global().setEcho(false);
  const std::string failure =
      "Audio: the sound device 'no such sound card' could not be opened; the game plays without sound";
  // opened is the expected number of failure messages. The named card cannot be opened, so each
  // attempt leaves one message and counting them counts the attempts.
  struct Case {
    const char* name;
    int frames;
    bool source;
    int opened;
  };
  for (const Case& c :
       {Case{"closed after one frame, unused", 1, false, 0}, Case{"a source in the first frame", 1, true, 1},
        Case{"two frames, unused: opened after the first picture", 2, false, 1},
        Case{"ten frames with a source", 10, true, 1}}) {
    Log::global().clear();
    {
      // The engine lives in this inner block, so it has shut down before the messages are counted.
      Engine engine;
      engine.addSystem<AudioSystem>(engine, AudioSettings{AudioOutput::Device, "no such sound card"});
      std::optional<Speaker> speaker;
      // Built in place and after the engine, whose scene it sets. Cases without a source leave the
      // optional empty.
      if (c.source) speaker.emplace(engine);
      for (int i = 0; i < c.frames; ++i) engine.frame(1 / 60.0f);
    }
    EXPECT_EQ(Log::global().count(failure), c.opened) << c.name;
  }
}

TEST(AudioWithoutDevice, SourcesKeepTimeWithNoAudioSystemAtAll) {
  Log::global().setEcho(false);
  Engine engine;
  Speaker speaker(engine);
  expectStateWithoutSound(engine, *speaker.source);
}

TEST(AudioWithoutDevice, SystemAddedAfterTheSourcesTakesThemOver) {
  Log::global().setEcho(false);
  Engine engine;
  Speaker speaker(engine);
  // Added when the scene and its source already exist, so the system has to find a source it did
  // not see being created.
  auto& audio = engine.addSystem<AudioSystem>(engine, AudioSettings{AudioOutput::Recorder, "", kRate});
  speaker.source->play();
  // 0.1 s lies well within the clip, so the recording must contain sound by then.
  for (int i = 0; i < 5; ++i) engine.frame(kFrame);
  EXPECT_GT(soundingSamples(audio.recording()), 0u);
}

}  // namespace
}  // namespace barn
