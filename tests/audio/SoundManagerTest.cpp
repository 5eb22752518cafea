/*
 * Runs the real level scenes without a window and checks which source plays which clip, when, and
 * how loud, both from the sources' state and from the recorded samples. The fixture starts the
 * game with the recorder, and load brings in a level; sound, bank and record reach through static
 * instances, so a scene with a live manager must come first. Tests note now() before an action and
 * measure the recording from that index on. Tables drive the effect and death panel cases, while
 * hand-built scenes cover duplicate managers and missing sources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/SOSoundManager.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/AssetStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Controls.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

using namespace audiotest;

constexpr float kFrame = 1.0f / 60;

// Root mean square over [from, to). The end is clamped to the recording, and an empty range gives
// 0 instead of a division by zero.
double rms(const std::vector<float>& samples, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, samples.size());
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Starts of sounds: 10 ms windows loud after a quiet one.
int countOnsets(const std::vector<float>& samples, size_t from, size_t to, int rate) {
  // Two thresholds keep a fading sound from counting twice: a start needs a level above 0.02, and
  // the next one needs a fall below 0.005 first. Levels 0.03, 0.01, 0.03 count once; 0.03, 0.001,
  // 0.03 count twice. Sound already present at the start counts, and an incomplete last window is
  // ignored.
  size_t window = static_cast<size_t>(rate / 100);
  int onsets = 0;
  bool quiet = true;
  for (size_t at = from; at + window <= to; at += window) {
    double level = rms(samples, at, at + window);
    if (quiet && level > 0.02) ++onsets;
    if (level > 0.02)
      quiet = false;
    else if (level < 0.005)
      quiet = true;
  }
  return onsets;
}

// The real level scenes, headless, with everything they play mixed by the recorder in game time.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The null check comes before the output check, which reads through the pointer. Without the
  // recorder there would be no samples to measure, so setup fails rather than letting the tests
  // run on.
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "sound", AudioOutput::Recorder);
    engine.setInputSource(&player);
    audio = engine.system<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->output(), AudioOutput::Recorder) << "OpenAL Soft's loopback device is needed";
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // Takes the short level name, such as "1A", and runs one frame so that the scene is live before
  // a test touches its objects.
  void load(const std::string& level) {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    engine.frame(kFrame);
    ASSERT_TRUE(SoundManager::instance);
  }
  void run(float seconds) {
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  // The index where the next sample will land, used as a time mark in the recording.
  size_t now() const { return audio->recording().size(); }
  // Uses the recorder's own rate, since this fixture does not choose one.
  size_t samplesOf(float seconds) const {
    return static_cast<size_t>(std::lround(seconds * audio->recordingSampleRate()));
  }
  const std::vector<float>& recorded() const { return audio->recording(); }
  SoundManager& sound() const { return *SoundManager::instance; }
  SOSoundManager& bank() const { return *SoundManager::instance->mySoSound; }
  Valores& record() const { return JsonLoad::instance->valores; }
  // Only the effects are heard from here on.
  void silenceMusic() {
    // The call hands the bank's level to the music source. It has an effect only while the sound
    // is switched on, so call this before switching it off.
    bank().flVolMusic = 0;
    sound().DownVolMusic(false);
  }
  // Kills the animal in sub-stage B or C and lets the death panel's countdown run.
  void dieAndCount() {
    // The death comes first, then the countdown is started directly, and 12 frames let it begin
    // ticking.
    PlayerControl::instance->DeathPlayer(0);
    UIManager::instance->InstaTimeActive();
    run(0.2f);
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
  AudioSystem* audio = nullptr;
};

TEST_F(SoundManagerTest, OneManagerPlaysTheMusicAcrossLevelLoads) {
  load("1A");
  // Held across the loads to show that the same manager object survives each of them.
  Ref<SoundManager> first = SoundManager::instance;
  AudioSource& music = *first->asMusic;
  // The play count gives away a restart; isPlaying would be true either way.
  uint64_t plays = music.playCount();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.loop);
  EXPECT_EQ(music.clip, bank().music);
  for (const char* level : {"1B", "1C", "2A"}) {
    SCOPED_TRACE(level);
    load(level);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(engine.findAllWithTag("Music").size(), 1u);
    EXPECT_EQ(music.playCount(), plays) << "the music restarted with the scene";
  }
  size_t from = now();
  run(1.0f);
  EXPECT_GT(rms(recorded(), from, now()), 0.02);
}

TEST_F(SoundManagerTest, DeathAndWinLowerTheMusicToAThirdAndTheLevelStartRestoresIt) {
  load("1B");  // a death here waits on the death panel instead of restarting the level
  bank().flVolMusic = 0.6f;
  bank().flVolClock = 0;  // the death panel's countdown ticks: only the music is measured
  sound().DownVolMusic(false);
  AudioSource& music = *sound().asMusic;
  EXPECT_FLOAT_EQ(music.volume, 0.6f);

  // One whole loop at each level holds the same music: the loudness falls to a third.
  run(0.5f);
  // Marks are taken after half a second at the full level. Each measured stretch then lasts 8 s,
  // so both hold the same notes and differ only in volume.
  size_t full = now();
  run(8.0f);
  size_t lowered = now();
  PlayerControl::instance->DeathPlayer(0);
  EXPECT_NEAR(music.volume, 0.2f, 1e-6f);
  run(8.0f);
  double ratio = rms(recorded(), lowered, now()) / rms(recorded(), full, lowered);
  EXPECT_NEAR(ratio, 1.0 / 3, 0.03);

  // Raised again so that the drop caused by winning can be told from the one caused by the death.
  sound().DownVolMusic(false);
  EXPECT_FLOAT_EQ(music.volume, 0.6f);
  GameManager::instance->WinGame();
  EXPECT_NEAR(music.volume, 0.2f, 1e-6f);

  // With the sound switched off neither call touches the music.
  record().sfxActive = false;
  // Neither the full level 0.6 nor the lowered 0.2, so either call changing the volume would show.
  music.volume = 0.5f;
  for (bool down : {true, false}) {
    sound().DownVolMusic(down);
    EXPECT_FLOAT_EQ(music.volume, 0.5f) << down;
  }
}

TEST_F(SoundManagerTest, WinPlaysTheSkinsCryAtOnceAndTheStageCompleteASecondLater) {
  load("1A");
  GameManager::instance->WinGame();
  AudioSource& cry = *sound().asStageWinUhou;
  AudioSource& jingle = *sound().asStageWin;
  EXPECT_EQ(cry.clip, sound().mySoPlayer->sfxWin);
  EXPECT_TRUE(cry.isPlaying());
  EXPECT_EQ(jingle.clip, bank().acStageComplete);
  // The jingle has a delay of one second: still waiting after 54 frames (0.9 s), playing after 66
  // (1.1 s).
  run(0.9f);
  EXPECT_EQ(jingle.phase(), AudioSource::Phase::Waiting);
  run(0.2f);
  EXPECT_EQ(jingle.phase(), AudioSource::Phase::Playing);
  sound().WinAudio(0);
  engine.frame(kFrame);
  EXPECT_EQ(jingle.phase(), AudioSource::Phase::Playing);
  // One frame after a restart without delay the time is about 0.017 s. Had the jingle just gone
  // on, it would be past 0.1 s.
  EXPECT_LT(jingle.time(), 0.02);
}

TEST_F(SoundManagerTest, CountdownStartsTheTickingOnceAndItRestartsAtItsPitchAfterAStop) {
  load("1B");
  silenceMusic();
  AudioSource& clock = *sound().asClock;
  uint64_t before = clock.playCount();
  size_t from = now();
  // Asks for the ticking on every frame, as a running countdown would; the play count may rise by
  // one only.
  for (int frame = 0; frame < 100; ++frame) {
    sound().ClockTime(true);
    engine.frame(kFrame);
  }
  EXPECT_EQ(clock.playCount(), before + 1);
  EXPECT_TRUE(clock.loop);
  // A tick and a tock every second, not one restart a frame.
  size_t twoSeconds = from + samplesOf(2.0f);
  while (now() < twoSeconds) engine.frame(kFrame);
  EXPECT_EQ(countOnsets(recorded(), from, twoSeconds, audio->recordingSampleRate()), 4);

  // Changes the pitch just before the stop, so the check after the restart proves that the bank's
  // pitch is put back.
  sound().PitchClockTime(1.7f);
  sound().ClockTime(false);
  engine.frame(kFrame);
  EXPECT_TRUE(clock.isPaused());
  size_t paused = now();
  run(0.5f);
  // Skips the first 0.05 s after the pause and requires silence in the rest.
  EXPECT_LT(peak(recorded(), paused + samplesOf(0.05f)), kSilence);
  sound().ClockTime(true);
  // Coming back from the pause counts as a new play, not as a resume.
  EXPECT_EQ(clock.playCount(), before + 2);
  EXPECT_FLOAT_EQ(clock.pitch, bank().flPitClock);
  EXPECT_FALSE(clock.isPaused());
}

TEST_F(SoundManagerTest, PitchOfTheTickingFollowsTheSecondsLeft) {
  load("1B");
  struct Band {
    float secondsLeft;
    float pitch;  // 0: left as it was
  };
  // A whole second belongs to the higher pitch: 8.0 gives 1.1 and 7.0 already 1.2. Above 8 s, and
  // at 3.5 s, the pitch is left alone.
  const Band bands[] = {{9.0f, 0},    {8.0f, 1.1f}, {7.5f, 1.1f}, {7.0f, 1.2f}, {5.5f, 1.3f},
                        {4.2f, 1.4f}, {3.5f, 0},    {2.5f, 1.5f}, {2.0f, 1.7f}, {0.5f, 1.7f}};
  AudioSource& clock = *sound().asClock;
  for (const Band& band : bands) {
    // No band uses 0.5, so a pitch that was not touched can be told from one that was set.
    clock.pitch = 0.5f;
    UIManager::instance->afterDeathChooseTime = band.secondsLeft;
    UIManager::instance->PitchTime();
    EXPECT_FLOAT_EQ(clock.pitch, band.pitch > 0 ? band.pitch : 0.5f) << band.secondsLeft << " s left";
  }
}

// One way out of the death panel. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct LeavingTheDeathPanel {
  const char* name;
  std::function<void(Engine&)> leave;
};

// GoogleTest finds this by overload and prints the name in failures; otherwise it would dump the
// object's bytes.
void PrintTo(const LeavingTheDeathPanel& leaving, std::ostream* out) {
  *out << leaving.name;
}

class DeathPanelTickingTest : public SoundManagerTest,
                              public ::testing::WithParamInterface<LeavingTheDeathPanel> {};

TEST_P(DeathPanelTickingTest, TickingStopsWhenThePanelIsLeft) {
  load("1B");
  silenceMusic();
  dieAndCount();
  AudioSource& clock = *sound().asClock;
  // Without this check the test would pass even if the ticking had never begun.
  ASSERT_TRUE(clock.isPlaying()) << "the countdown does not tick";
  GetParam().leave(engine);
  // Some ways out need frames to act: a countdown set to 0.01 s is shorter than one frame of 1/60
  // s, so the next frame uses it up.
  run(2 * kFrame);
  EXPECT_FALSE(clock.isPlaying());
  EXPECT_TRUE(sound().clocktimeActive) << "the next countdown could not tick";
  size_t from = now();
  run(0.5f);
  EXPECT_LT(peak(recorded(), from), kSilence) << "still ticking";
}

// Each case only triggers its way out; the checks are shared by the test body, so a new way to
// leave the panel needs just another entry here.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeathPanelTickingTest,
    ::testing::Values(
        LeavingTheDeathPanel{"Paying",
                             [](Engine&) {
                               JsonLoad::instance->valores.actualCoins = 1000;
                               GameManager::instance->AfterDeathSelectPay();
                             }},
        LeavingTheDeathPanel{"GivingUp", [](Engine&) { GameManager::instance->AfterDeathSelectX(0.4f); }},
        // Choosing the revive video holds the countdown while the video plays.
        LeavingTheDeathPanel{"WatchingAVideo", [](Engine&) { UIManager::instance->SetActiveTime(false); }},
        LeavingTheDeathPanel{"CountdownRunningOut",
                             [](Engine&) { UIManager::instance->afterDeathChooseTime = 0.01f; }},
        LeavingTheDeathPanel{"LoadingAnotherScene",
                             [](Engine& engine) { engine.loadScene("FasesOficiais - 1C"); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Ties one effect method to the source, clip, volume and pitch it must use. Member pointers let
// one loop check all the rows. The method takes no arguments, so sounds such as ClockTime or
// MicroAnim do not fit the table.
struct EffectCase {
  const char* name;
  void (SoundManager::*play)();
  Ref<AudioSource> SoundManager::*source;
  AudioClip* SOSoundManager::*clip;
  float SOSoundManager::*volume;
  float SOSoundManager::*pitch;
};

// Rows must keep the declared spellings, which differ between the columns: PortalIntro plays
// acPortalEnter, and ScreanPass uses asScreenPass. No two rows may share a source, since all the
// effects are started together and the later clip would replace the earlier one.
const EffectCase kEffects[] = {
    {"LoseGame", &SoundManager::LoseGame, &SoundManager::asStageLose, &SOSoundManager::acStageLose,
     &SOSoundManager::flVolDeath, &SOSoundManager::flPitDeath},
    {"Colectables", &SoundManager::Colectables, &SoundManager::asColectable, &SOSoundManager::acColectable,
     &SOSoundManager::flVolColectable, &SOSoundManager::flPitColectable},
    {"GateSound", &SoundManager::GateSound, &SoundManager::asGate, &SOSoundManager::acGate,
     &SOSoundManager::flVolGate, &SOSoundManager::flPitGate},
    {"DoubleCoins", &SoundManager::DoubleCoins, &SoundManager::asDoubleCoins, &SOSoundManager::acDoubleCoins,
     &SOSoundManager::flVolDoubleCoins, &SOSoundManager::flPitDoubleCoins},
    {"PayRevive", &SoundManager::PayRevive, &SoundManager::asPayRevive, &SOSoundManager::acPayRevive,
     &SOSoundManager::flVolPayRevive, &SOSoundManager::flPitPayRevive},
    {"BirdUp", &SoundManager::BirdUp, &SoundManager::asBirdUp, &SOSoundManager::acBirdUp,
     &SOSoundManager::flVolBirdUp, &SOSoundManager::flPitBirdUp},
    {"Csheep", &SoundManager::Csheep, &SoundManager::asCsheep, &SOSoundManager::acCsheep,
     &SOSoundManager::flVolCsheep, &SOSoundManager::flPitCsheep},
    {"CsheepExit", &SoundManager::CsheepExit, &SoundManager::asCsheepExit, &SOSoundManager::acCsheepExit,
     &SOSoundManager::flVolCsheepExit, &SOSoundManager::flPitCsheepExit},
    {"SpykeUp", &SoundManager::SpykeUp, &SoundManager::asSpykeUp, &SOSoundManager::acSpykeUp,
     &SOSoundManager::flVolSpykeUp, &SOSoundManager::flPitSpykeUp},
    {"SpykeDown", &SoundManager::SpykeDown, &SoundManager::asSpykeDown, &SOSoundManager::acSpykeDown,
     &SOSoundManager::flVolSpykeDown, &SOSoundManager::flPitSpykeDown},
    {"ScreanPass", &SoundManager::ScreanPass, &SoundManager::asScreenPass, &SOSoundManager::acScreenPass,
     &SOSoundManager::flVolScreenPass, &SOSoundManager::flPitScreenPass},
    {"ScreenRiseUp", &SoundManager::ScreenRiseUp, &SoundManager::asScreenRiseUp,
     &SOSoundManager::acScreenRiseUp, &SOSoundManager::flVolScreenRiseUp, &SOSoundManager::flPitScreenRiseUp},
    {"ScreenRiseDown", &SoundManager::ScreenRiseDown, &SoundManager::asScreenRiseDown,
     &SOSoundManager::acScreenRiseDown, &SOSoundManager::flVolScreenRiseDown,
     &SOSoundManager::flPitScreenRiseDown},
    {"ScreenRiseShop", &SoundManager::ScreenRiseShop, &SoundManager::asScreenRiseShop,
     &SOSoundManager::acScreenRiseShop, &SOSoundManager::flVolScreenRiseShop,
     &SOSoundManager::flPitScreenRiseShop},
    {"ButtonPress", &SoundManager::ButtonPress, &SoundManager::asButtonPress, &SOSoundManager::acButtonPress,
     &SOSoundManager::flVolButtonPress, &SOSoundManager::flPitButtonPress},
    {"PortalIntro", &SoundManager::PortalIntro, &SoundManager::asPortalIntro, &SOSoundManager::acPortalEnter,
     &SOSoundManager::flVolPortalEnter, &SOSoundManager::flPitPortalEnter},
    {"PortalExit", &SoundManager::PortalExit, &SoundManager::asPortalExit, &SOSoundManager::acPortalExit,
     &SOSoundManager::flVolPortalExit, &SOSoundManager::flPitPortalExit},
    {"CannonFire", &SoundManager::CannonFire, &SoundManager::asCannonFire, &SOSoundManager::acCannonFire,
     &SOSoundManager::flVolCannonFire, &SOSoundManager::flPitCannonFire},
    {"CanninRecive", &SoundManager::CanninRecive, &SoundManager::asCannonRecive,
     &SOSoundManager::acCannonRecive, &SOSoundManager::flVolCannonRecive, &SOSoundManager::flPitCannonRecive},
    {"Explose", &SoundManager::Explose, &SoundManager::asExplose, &SOSoundManager::acExplose,
     &SOSoundManager::flVolExplose, &SOSoundManager::flPitExplose},
    {"CubeRotateEnter", &SoundManager::CubeRotateEnter, &SoundManager::asCubeRotateEnter,
     &SOSoundManager::acCubeRotateEnter, &SOSoundManager::flVolCubeRotateEnter,
     &SOSoundManager::flPitCubeRotateEnter},
    {"CubeRotateStay", &SoundManager::CubeRotateStay, &SoundManager::asCubeRotateStay,
     &SOSoundManager::acCubeRotateStay, &SOSoundManager::flVolCubeRotateStay,
     &SOSoundManager::flPitCubeRotateStay},
    {"CubeRotateExit", &SoundManager::CubeRotateExit, &SoundManager::asCubeRotateExit,
     &SOSoundManager::acCubeRotateExit, &SOSoundManager::flVolCubeRotateExit,
     &SOSoundManager::flPitCubeRotateExit},
    {"WolfHowl", &SoundManager::WolfHowl, &SoundManager::asWolfHowl, &SOSoundManager::acWolfHowl,
     &SOSoundManager::flVolWolfHowl, &SOSoundManager::flPitWolfHowl},
    {"EtShot", &SoundManager::EtShot, &SoundManager::asEtShot, &SOSoundManager::acEtShot,
     &SOSoundManager::flVolEtShot, &SOSoundManager::flPitEtShot},
    {"EtShotExplose", &SoundManager::EtShotExplose, &SoundManager::asEtShotExplose,
     &SOSoundManager::acEtShotExplose, &SOSoundManager::flVolEtShotExplose,
     &SOSoundManager::flPitEtShotExplose},
    {"EtDeath", &SoundManager::EtDeath, &SoundManager::asEtDeath, &SOSoundManager::acEtDeath,
     &SOSoundManager::flVolEtDeath, &SOSoundManager::flPitEtDeath},
    {"UhouFinalScene", &SoundManager::UhouFinalScene, &SoundManager::asStageWinUhou, &SOSoundManager::acUhou,
     &SOSoundManager::flVolUhou, &SOSoundManager::flPitUhou},
};

// Each effect plays its own clip on its own source at the bank's volume and pitch, or starts
// silent (volume and pitch 0) with the sound off; no effect cuts another one short.
TEST_F(SoundManagerTest, EachEffectPlaysItsBankClipOnItsOwnSource) {
  load("1A");
  for (bool on : {true, false}) {
    record().sfxActive = on;
    // Distinct levels, so that a volume or pitch taken from the wrong field shows.
    float level = 0.1f;
    // The 28 rows get volumes from 0.1 to about 0.64, all below 1, and pitches one higher, so each
    // row expects values of its own.
    for (const EffectCase& effect : kEffects) {
      bank().*effect.volume = level;
      bank().*effect.pitch = 1 + level;
      level += 0.02f;
    }
    // Starts everything before checking anything, with no frame in between. An effect that stopped
    // or reused another's source then fails that other row.
    for (const EffectCase& effect : kEffects) (sound().*effect.play)();
    for (const EffectCase& effect : kEffects) {
      SCOPED_TRACE(std::string(effect.name) + (on ? " with sound" : " without sound"));
      AudioSource* source = (sound().*effect.source).get();
      ASSERT_NE(source, nullptr);
      EXPECT_TRUE(source->isPlaying()) << "cut short or never started";
      EXPECT_EQ(source->clip, bank().*effect.clip);
      EXPECT_NE(source->clip, nullptr);
      // With the sound off the expected volume and pitch are both 0, yet the source must still
      // report that it is playing.
      EXPECT_FLOAT_EQ(source->volume, on ? bank().*effect.volume : 0.0f);
      EXPECT_FLOAT_EQ(source->pitch, on ? bank().*effect.pitch : 0.0f);
    }
  }
}

TEST_F(SoundManagerTest, WithTheSoundSwitchedOffEffectsStartSilentlyAndTheMusicStopsAtOnce) {
  load("1A");
  // Goes through the level manager, which must update the saved setting and mute the music in the
  // same call, before any frame runs.
  GameManager::instance->SfxActive(false);
  EXPECT_FALSE(record().sfxActive);
  EXPECT_FLOAT_EQ(sound().asMusic->volume, 0.0f);
  sound().ShockWall();
  sound().Colectables();
  sound().ClockTime(true);
  for (AudioSource* source :
       {sound().asShockPlayer.get(), sound().asColectable.get(), sound().asClock.get()}) {
    // Switched off does not mean refused: the sources do start, but at volume 0.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume, 0.0f);
  }
  // One frame passes before the mark, so the silence is measured from a frame boundary after the
  // switch.
  engine.frame(kFrame);
  size_t from = now();
  run(1.0f);
  EXPECT_LT(peak(recorded(), from), kSilence);

  GameManager::instance->SfxActive(true);
  sound().Colectables();
  EXPECT_FLOAT_EQ(sound().asColectable->volume, bank().flVolColectable);
  from = now();
  run(0.3f);
  EXPECT_GT(peak(recorded(), from), 0.05f);
}

// The settings panel's sound buttons switch the sound through the level manager.
TEST_F(SoundManagerTest, SettingsSoundButtonsSwitchTheSoundAndTheirIndicator) {
  load("1A");
  SceneObject* on =
      engine.activeScene().findPath("Level Managers/HUD/Panels/Settings/Window/Card/Sound/SfxOn");
  SceneObject* off =
      engine.activeScene().findPath("Level Managers/HUD/Panels/Settings/Window/Card/Sound/SfxOff");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  run(1.0f);  // the loading screen lifts
  engine.activeScene().findPath("Level Managers/HUD/InGame/TopBar/Settings")->getComponent<Button>()->Press();
  run(0.3f);
  ASSERT_TRUE(on->activeInHierarchy()) << "the settings panel did not open";
  // The button named SfxOn is the one shown while the sound is on, and pressing it switches the
  // sound off. The two buttons then trade places, so the visible one tells the present state.
  on->getComponent<Button>()->Press();
  EXPECT_FALSE(record().sfxActive);
  EXPECT_FLOAT_EQ(sound().asMusic->volume, 0.0f);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  engine.frame(kFrame);
  size_t from = now();
  run(0.5f);
  EXPECT_LT(peak(recorded(), from), kSilence);

  off->getComponent<Button>()->Press();
  EXPECT_TRUE(record().sfxActive);
  // The music returns to the bank's level in the same call, without waiting for a frame.
  EXPECT_FLOAT_EQ(sound().asMusic->volume, bank().flVolMusic);
  EXPECT_TRUE(on->activeSelf());
  from = now();
  run(0.5f);
  EXPECT_GT(rms(recorded(), from, now()), 0.02);
}

TEST_F(SoundManagerTest, WithoutALiveManagerEverySoundCallDoesNothing) {
  load("1B");
  // From here on sound() and bank() must not be used, as both read through the instance that is
  // about to become empty.
  sound().object().destroy();
  engine.frame(kFrame);
  ASSERT_FALSE(SoundManager::instance);
  GameManager& game = *GameManager::instance;
  // Calls each entry point that would normally reach the manager, including one with a null clip.
  // Getting through them without a crash is the main check; the silence afterwards confirms that
  // nothing was started.
  game.PayRevive();
  game.ButtonPress();
  game.ClockTime(true);
  game.SfxActive(false);
  game.DownVolMusic(true);
  game.VolOtherAudioClipPressButton(0.5f);
  game.PitchOtherAudioClipPressButton(1.5f);
  game.OtherAudioClipPressButton(nullptr);
  game.WinGame();
  UIManager::instance->PitchTime();
  UIManager::instance->SetActiveClockTime(true);
  PlayerControl::instance->DeathPlayer(0);
  size_t from = now();
  run(0.5f);
  EXPECT_LT(peak(recorded(), from), kSilence);
}

TEST_F(SoundManagerTest, FinalScenesCopyHandsTheFinalMusicToTheLiveManager) {
  load("1A");
  Ref<SoundManager> live = SoundManager::instance;
  SOSoundManager* soundBank = live->mySoSound;
  auto scene = std::make_unique<Scene>(engine, "Final Scene");
  SceneObject& copy = scene->createObject("Sound Manager");
  copy.setTag("Music");
  SoundManager& copyManager = copy.addComponent<SoundManager>();
  // The bank and the final scene flag are set before the scene becomes active, because the copy
  // does its hand-over and removes itself during activation.
  copyManager.mySoSound = soundBank;
  copyManager.finalScene = true;
  // A Ref turns false once its object is destroyed, so the copy can be tested after it is gone,
  // where the plain reference could not.
  Ref<SceneObject> copyRef(&copy);
  engine.setActiveScene(std::move(scene));
  EXPECT_FALSE(copyRef) << "the copy stayed";
  EXPECT_EQ(SoundManager::instance, live);
  AudioSource& finalMusic = *live->asMusicFinal;
  EXPECT_EQ(finalMusic.clip, soundBank->finalMusic);
  EXPECT_TRUE(finalMusic.isPlaying());
  EXPECT_TRUE(finalMusic.loop);
  EXPECT_TRUE(live->asMusic->isPaused()) << "two tunes at once";
  size_t from = now();
  run(1.0f);
  EXPECT_GT(rms(recorded(), from, now()), 0.02);

  // Going back to a level must undo the hand-over: the final tune stops and the normal music plays
  // again on the same live manager.
  load("1A");
  EXPECT_FALSE(finalMusic.isPlaying());
  EXPECT_TRUE(live->asMusic->isPlaying());
}

// A scene made by hand: an object tagged "Music" with a sound manager whose children hold the
// given numbers of audio sources, and `others` further objects tagged "Music".
Scene& buildManagerScene(Engine& engine, const std::string& name, const std::vector<int>& sourcesPerChild,
                         int others = 0) {
  // The position of children and sources matters, since the manager assigns its sounds by that
  // layout; {2, 2, 1} covers the music, the win sounds and the coin. Everything is attached before
  // the scene becomes active, so the manager finds its bank and sources when it wakes.
  auto scene = std::make_unique<Scene>(engine, name);
  SceneObject& object = scene->createObject("Sound Manager");
  object.setTag("Music");
  SoundManager& manager = object.addComponent<SoundManager>();
  manager.mySoSound = &engine.system<AssetStore>()->get<SOSoundManager>("assets/SOSoundManager.json");
  for (size_t i = 0; i < sourcesPerChild.size(); ++i) {
    SceneObject& child = object.createChild("Child " + std::to_string(i));
    for (int s = 0; s < sourcesPerChild[i]; ++s) child.addComponent<AudioSource>().playOnAwake = false;
  }
  // These carry the tag but no manager, to show that the tag alone does not count as a live
  // manager.
  for (int i = 0; i < others; ++i) scene->createObject("Speaker " + std::to_string(i)).setTag("Music");
  engine.setActiveScene(std::move(scene));
  return engine.activeScene();
}

TEST_F(SoundManagerTest, ShortChildLayoutLogsOneLineAndLeavesOnlyThoseSoundsSilent) {
  // Children 0 to 2 only: music, the win sounds and the coin.
  buildManagerScene(engine, "Short", {2, 2, 1});
  ASSERT_TRUE(SoundManager::instance);
  // All the missing sources must be named together in one line, and a source that was found, such
  // as asColectable, must not appear in it.
  int lines = 0;
  for (const LogLine& logLine : Log::global().lines()) {
    const std::string& line = logLine.text;
    if (line.find("no audio source for") == std::string::npos) continue;
    ++lines;
    EXPECT_NE(line.find("asGate"), std::string::npos) << line;
    EXPECT_NE(line.find("asEtDeath"), std::string::npos) << line;
    EXPECT_NE(line.find("asMicroAnim"), std::string::npos) << line;
    EXPECT_EQ(line.find("asColectable"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_FALSE(sound().asGate);
  // These three have no source in this layout and must do nothing, while the coin after them must
  // still be heard.
  sound().GateSound();
  sound().MicroAnim(bank().acGate);
  sound().ClockTime(true);
  sound().Colectables();
  EXPECT_TRUE(sound().asColectable->isPlaying());
  size_t from = now();
  run(0.3f);
  EXPECT_GT(peak(recorded(), from), 0.05f);
}

TEST_F(SoundManagerTest, CopiesGiveWayToALiveManagerNotToOtherObjectsTaggedMusic) {
  // Another object carries the tag: the manager still stays, as there is no live one.
  buildManagerScene(engine, "First", {2, 2, 1}, 1);
  Ref<SoundManager> first = SoundManager::instance;
  ASSERT_TRUE(first);
  // The object is tracked separately from the manager, to show that it outlives its scene and to
  // destroy it later.
  Ref<SceneObject> firstObject(&first->object());

  buildManagerScene(engine, "Second", {2, 2, 1});
  EXPECT_EQ(SoundManager::instance, first);
  EXPECT_TRUE(firstObject);
  // The extra tagged object left with the first scene and the second copy removed itself, so only
  // the kept manager carries the tag.
  EXPECT_EQ(engine.findAllWithTag("Music").size(), 1u) << "the second copy stayed";

  // Once the kept manager is gone, the next scene's copy takes over.
  firstObject->destroy();
  // The frame lets the destruction finish before the next copy looks for a live manager; otherwise
  // that copy could give way to the one being removed.
  engine.frame(kFrame);
  buildManagerScene(engine, "Third", {2, 2, 1});
  ASSERT_TRUE(SoundManager::instance);
  EXPECT_NE(SoundManager::instance, first);
  EXPECT_EQ(&SoundManager::instance->object(), engine.findWithTag("Music"));
}

}  // namespace
}  // namespace barn
