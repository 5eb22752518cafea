#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class AudioClip;
class AudioSource;
class Image;
class SOSoundManager;
class Toggle;

// The menu's sound: its tune (the shop's tune while the shop is open), the test sound of the
// effects switch, the sounds of the small menu animations and of the clouds, and the menu's music
// and effects switches. The music switch is kept in the preference "Music" (0 on, 1 off), the
// effects switch in the save record's sfxActive, so both outlast a restart. The levels' music
// (kept across scenes by the sound manager) is held while the menu is open.
class SoundManagerMenu : public Component {
 public:
  static inline Ref<SoundManagerMenu> instance;

  SOSoundManager* mySoSound = nullptr;
  float volMus = 0.8f;
  Ref<AudioSource> asMenuMusic;
  Ref<AudioSource> asMenuSfx;
  Ref<AudioSource> asSFXMicroAnim;
  Ref<AudioSource> asSFXMicroAnimClound;
  AudioClip* acMenuMusic = nullptr;
  AudioClip* musicLoja = nullptr;
  AudioClip* acSfxTest = nullptr;
  Ref<Toggle> myTgMusic;
  Ref<Toggle> myTgSFX;
  Ref<Image> myImageEnabled;
  Ref<Image> myImageMusicActive;

  static constexpr float kMenuTuneDelay = 2.5f;  // the menu's opening animation plays first

  static void reflect(TypeBuilder<SoundManagerMenu>& type);

  void SoundActive(bool active);
  void SfxActive(bool active);
  void ValorToggle();
  void PlayMusic();
  void SwitchMusic(bool switchM);
  void ActiveSfxTest();
  void PlaySFXMicroAnimations(AudioClip* clipSFX);
  void PlaySFXMicroAnimationsClound(AudioClip* clipSFX);

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  // The levels' music, kept playing across scenes, waits while the menu plays its own tune.
  Ref<AudioSource> heldLevelMusic_;
};

}  // namespace barn
