#include <gtest/gtest.h>

#include <string>

#include "audio/SOSoundManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundManagerMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/storage/Storage.h"
#include "support/MenuFixture.h"

namespace barn {
namespace {

// The menu's sound, heard as a player would across starts of the game.
class MenuAudioTest : public MenuFixture {
 protected:
  SoundManagerMenu& sound() { return *SoundManagerMenu::instance; }
  SOSoundManager& bank() {
    return engine.system<AssetStore>()->get<SOSoundManager>("assets/SOSoundManager.json");
  }
  Storage& storage() { return *engine.system<Storage>(); }
  AudioSource& source(const char* name) {
    return *at(std::string("Menu Audio/") + name).getComponent<AudioSource>();
  }
  // A new start of the game: the sound bank holds its content values again.
  void restart() {
    bank().enabledSound = true;
    bank().enabledSfx = true;
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
  }
  void openSettings() {
    tap("Menu/SettingsButton");
    run(0.5f);
  }
  const std::string kCard = "Menu/Settings/Window/Card/";
};

// On a first start both switches are on, the key is written as on, and the menu tune starts
// 2.5 s after the menu opens.
TEST_F(MenuAudioTest, FirstStartPlaysTheMenuTuneAfterTwoAndAHalfSeconds) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.1f);
  EXPECT_TRUE(bank().enabledSound);
  EXPECT_TRUE(bank().enabledSfx);
  EXPECT_TRUE(storage().hasKey("Music"));
  EXPECT_EQ(storage().getInt("Music"), 0);
  AudioSource& music = source("Music");
  EXPECT_FLOAT_EQ(music.volume, sound().volMus);
  run(2.2f);
  EXPECT_EQ(music.phase(), AudioSource::Phase::Waiting);
  run(0.4f);
  EXPECT_EQ(music.phase(), AudioSource::Phase::Playing);
  EXPECT_EQ(music.playingClip(), sound().acMenuMusic);
}

// Both switches outlast a restart: music off writes 1 and keeps the tune silent next time;
// effects off stays off too.
TEST_F(MenuAudioTest, SwitchesAreRememberedAcrossRestarts) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  openSettings();
  tap(kCard + "Music/MusicOn");
  run(0.1f);
  tap(kCard + "Sound/SfxOn");
  run(0.1f);
  EXPECT_EQ(storage().getInt("Music"), 1);
  EXPECT_FALSE(at(kCard + "Music/MusicOn").activeSelf());
  EXPECT_TRUE(at(kCard + "Music/MusicOff").activeSelf());
  restart();
  run(0.2f);
  EXPECT_FALSE(bank().enabledSound);
  EXPECT_FALSE(bank().enabledSfx);
  EXPECT_FLOAT_EQ(source("Music").volume, 0);
  EXPECT_FLOAT_EQ(source("Sfx").volume, 0);
  EXPECT_TRUE(at(kCard + "Music/MusicOff").activeSelf());
  openSettings();
  tap(kCard + "Sound/SfxOff");
  run(0.1f);
  EXPECT_EQ(source("Sfx").playingClip(), sound().acSfxTest) << "switching effects on plays the test sound";
  tap(kCard + "Sound/SfxOn");
  run(0.1f);
  tap(kCard + "Music/MusicOff");
  run(0.1f);
  EXPECT_EQ(storage().getInt("Music"), 0);
  EXPECT_FLOAT_EQ(source("Music").volume, sound().volMus);
  EXPECT_FALSE(bank().enabledSfx) << "the music switch leaves the effects alone";
}

struct EffectVolumeCase {
  float volMus;
  float microAnim;
};

class EffectVolumeTest : public MenuAudioTest, public ::testing::WithParamInterface<EffectVolumeCase> {};

// With effects on, the micro-animations play 0.2 below the menu volume (never below silence)
// and the clouds at 0.2.
TEST_P(EffectVolumeTest, MicroAnimationsPlayBelowTheMenuVolume) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  sound().volMus = GetParam().volMus;
  run(0.1f);
  sound().SfxActive(true);
  EXPECT_FLOAT_EQ(source("Sfx").volume, GetParam().volMus);
  EXPECT_FLOAT_EQ(source("MicroAnim").volume, GetParam().microAnim);
  EXPECT_FLOAT_EQ(source("Clouds").volume, 0.2f);
  sound().SfxActive(false);
  for (const char* name : {"Sfx", "MicroAnim", "Clouds"}) EXPECT_FLOAT_EQ(source(name).volume, 0) << name;
}

INSTANTIATE_TEST_SUITE_P(Volumes, EffectVolumeTest,
                         ::testing::Values(EffectVolumeCase{0.8f, 0.6f}, EffectVolumeCase{0.1f, 0.0f}));

// The shop's tune plays at once; back from the shop the menu tune starts again 2.5 s later.
TEST_F(MenuAudioTest, TheShopTuneAndBack) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(3.0f);
  AudioSource& music = source("Music");
  sound().SwitchMusic(true);
  run(0.05f);
  EXPECT_EQ(music.phase(), AudioSource::Phase::Playing);
  EXPECT_EQ(music.playingClip(), sound().musicLoja);
  sound().SwitchMusic(false);
  run(2.3f);
  EXPECT_EQ(music.phase(), AudioSource::Phase::Waiting);
  run(0.3f);
  EXPECT_EQ(music.playingClip(), sound().acMenuMusic);
}

// The menu's bag opens the skins screen to its own tune; leaving it by the cross or by choosing
// a skin brings the menu tune back 2.5 s later.
TEST_F(MenuAudioTest, TheSkinsScreenPlaysTheShopTune) {
  for (const char* leave : {"SkinSelect/Window/Close", "SkinSelect/Window/Select"}) {
    SCOPED_TRACE(leave);
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    run(3.0f);
    AudioSource& music = source("Music");
    ASSERT_EQ(music.playingClip(), sound().acMenuMusic);
    tap("Menu/SkinsButton");
    run(0.6f);
    EXPECT_EQ(music.phase(), AudioSource::Phase::Playing);
    EXPECT_EQ(music.playingClip(), sound().musicLoja);
    tap(leave);
    run(1.0f);
    EXPECT_EQ(music.phase(), AudioSource::Phase::Waiting);
    run(2.0f);
    EXPECT_EQ(music.phase(), AudioSource::Phase::Playing);
    EXPECT_EQ(music.playingClip(), sound().acMenuMusic);
  }
}

// Back in the menu from a level, the levels' music waits under the menu's tune, and goes on in
// the next level.
TEST_F(MenuAudioTest, TheLevelsMusicWaitsWhileTheMenuIsOpen) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(0.5f);
  ASSERT_TRUE(SoundManager::instance);
  AudioSource& levelMusic = *SoundManager::instance->asMusic;
  ASSERT_TRUE(levelMusic.isPlaying());
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  EXPECT_TRUE(levelMusic.isPaused());
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
  run(0.2f);
  EXPECT_TRUE(levelMusic.isPlaying());
  EXPECT_FALSE(levelMusic.isPaused());
}

// The menu's opening plays its micro-animation and cloud sounds on their own sources.
TEST_F(MenuAudioTest, TheOpeningPlaysItsSmallSounds) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  EXPECT_NE(source("MicroAnim").playingClip(), nullptr);
  EXPECT_NE(source("Clouds").playingClip(), nullptr);
}

}  // namespace
}  // namespace barn
