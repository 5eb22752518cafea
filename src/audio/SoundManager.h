#pragma once

#include "platform/core/Ref.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class AudioClip;
class AudioSource;
class Scene;
class SOPlayer;
class SOSoundManager;

// Music and every sound effect of the levels. The first manager of the run is kept across scene
// loads; the copies that later scenes hold give way to it on creation (a final scene's copy
// first hands it the final music). Each sound has its own audio source among the children
// (layout in SoundManager.cpp) and takes its clip, volume and pitch from the sound bank, or from
// the current skin for the wall shock and the win cry. With the save record's sfxActive off,
// every sound still starts but at volume 0.
//
// Callers go through SoundManager::instance and test it: a scene without a live manager is
// simply silent.
class SoundManager : public Component {
 public:
  static inline Ref<SoundManager> instance;

  SOSoundManager* mySoSound = nullptr;
  SOPlayer* mySoPlayer = nullptr;
  bool finalScene = false;
  bool clocktimeActive = true;
  float volOtherAudioClipPressButton = 1;
  float pitchOtherAudioClipPressButton = 1;
  bool pauseMusic = true;

  Ref<AudioSource> asShockPlayer, asStageWin, asStageWinUhou, asColectable, asGate, asStageLose, asMusic,
      asMusicFinal, asButtonPress, asMicroAnim, asClock, asDoubleCoins, asPayRevive, asBirdUp, asCsheep,
      asCsheepExit, asSpykeUp, asSpykeDown, asScreenPass, asScreenRiseUp, asScreenRiseDown, asScreenRiseShop,
      asPortalIntro, asPortalExit, asCubeRotateEnter, asCubeRotateStay, asCubeRotateExit, asCannonFire,
      asCannonRecive, asExplose, asWolfHowl, asEtShot, asEtShotExplose, asEtDeath;

  static void reflect(TypeBuilder<SoundManager>& type);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  // Effects: the source's clip from the bank (or the skin), played from the start.
  void ShockWall();
  void LoseGame();
  void Colectables();
  void GateSound();
  void DoubleCoins();
  void PayRevive();
  void BirdUp();
  void Csheep();
  void CsheepExit();
  void SpykeUp();
  void SpykeDown();
  void ScreanPass();
  void ScreenRiseUp();
  void ScreenRiseDown();
  void ScreenRiseShop();
  void ButtonPress();
  void PortalIntro();
  void PortalExit();
  void CannonFire();
  void CanninRecive();
  void Explose();
  void CubeRotateEnter();
  void CubeRotateStay();
  void CubeRotateExit();
  void WolfHowl();
  void EtShot();
  void EtShotExplose();
  void EtDeath();
  void UhouFinalScene();

  // The stage-complete sound, `delayPlay` seconds from now.
  void WinAudio(float delayPlay);
  // The skin's win cry, with the music lowered.
  void WinVolDownMusic();
  void MicroAnim(AudioClip* audioClip);
  void OtherAudioClipPressButton(AudioClip* aclip);
  void VolOtherAudioClipPressButton(float volume) { volOtherAudioClipPressButton = volume; }
  void PitchOtherAudioClipPressButton(float pitch) { pitchOtherAudioClipPressButton = pitch; }
  void ActiveSFXButtonsWin(float volume);

  // Music.
  void PlayMusic();
  void MusicUpdate();
  void PlayFinalMusic();
  void SfxActive(bool active);
  // Lowers the music to a third (true) or restores it (false); the first call also un-pauses it.
  void DownVolMusic(bool dowm);

  // The death countdown's ticking: false pauses it and arms it, true starts it once while armed.
  void SetClockTimeActive(bool value) { clocktimeActive = value; }
  void ClockTime(bool desabled);
  void PitchClockTime(float valorPitch);

 private:
  using SourceField = Ref<AudioSource> SoundManager::*;
  using ClipField = AudioClip* SOSoundManager::*;
  using LevelField = float SOSoundManager::*;

  bool sfxOn() const;
  // The usual effect: clip on the source, played, then the bank's volume and pitch (or 0 and 0).
  void effect(SourceField source, ClipField clip, LevelField volume, LevelField pitch);
  void takeSources();
  // A copy in a newly loaded scene: hands over what only it knows, then removes itself.
  void giveWayTo(SoundManager& live);
  // Sounds that belong to one scene end when another scene is loaded.
  void noticeScene();

  Ref<Scene> scene_;  // the active scene the manager last played in
  bool finalMusicPlaying_ = false;
};

}  // namespace barn
