/*
 * Holds data only: clip pointers, volumes and pitches that SoundManager reads through pointers to
 * members when it starts a sound. A value changed here is therefore heard from the next start of
 * that sound and does not reach one that is already playing. The clip, volume and pitch of one
 * sound are tied together only by the calls in SoundManager.cpp, not by their order or names here.
 */
#pragma once

#include "platform/core/Asset.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class AudioClip;

// The sound bank: the clip, volume and pitch of every sound of the levels, and the menu's two
// sound switches. One asset, shared by every scene that names it.
class SOSoundManager : public Asset {
 public:
  // The menu's music and effects switches.
  bool enabledSound = true;
  // SoundManager decides whether a sound is audible from the save record's sfxActive, not from
  // this switch.
  bool enabledSfx = true;

  // The clip pointers start null and this class never frees them; SoundManager puts a null clip on
  // the source just as it would a real one.
  AudioClip* music = nullptr;
  AudioClip* finalMusic = nullptr;
  AudioClip* acUhou = nullptr;
  // Goes with flVolStageWin and flPitStageWin, although the names differ.
  AudioClip* acStageComplete = nullptr;
  AudioClip* acColectable = nullptr;
  AudioClip* acGate = nullptr;
  // Goes with flVolDeath and flPitDeath.
  AudioClip* acStageLose = nullptr;
  // Also played on the wall shock's source by ActiveSFXButtonsWin, at a volume its caller gives.
  AudioClip* acButtonPress = nullptr;
  AudioClip* acClock = nullptr;
  AudioClip* acDoubleCoins = nullptr;
  AudioClip* acPayRevive = nullptr;
  AudioClip* acBirdUp = nullptr;
  AudioClip* acScreenPass = nullptr;
  AudioClip* acScreenRiseUp = nullptr;
  AudioClip* acScreenRiseDown = nullptr;
  AudioClip* acScreenRiseShop = nullptr;
  AudioClip* acSpykeUp = nullptr;
  AudioClip* acSpykeDown = nullptr;
  AudioClip* acCsheep = nullptr;
  AudioClip* acCsheepExit = nullptr;
  AudioClip* acPortalEnter = nullptr;
  AudioClip* acPortalExit = nullptr;
  AudioClip* acCubeRotateEnter = nullptr;
  AudioClip* acCubeRotateStay = nullptr;
  AudioClip* acCubeRotateExit = nullptr;
  AudioClip* acCannonFire = nullptr;
  AudioClip* acCannonRecive = nullptr;
  AudioClip* acExplose = nullptr;
  AudioClip* acWolfHowl = nullptr;
  AudioClip* acEtShot = nullptr;
  AudioClip* acEtShotExplose = nullptr;
  AudioClip* acEtDeath = nullptr;

  float flVolFinalMusic = 1;
  float flVolStageWin = 1;
  float flVolUhou = 1;
  float flVolColectable = 1;
  float flVolGate = 1;
  float flVolDeath = 1;
  // The full level of the music: while a win cry plays, DownVolMusic uses a third of it, so 0.9
  // becomes 0.3.
  float flVolMusic = 1;
  // Has no clip beside it, because MicroAnim receives the clip from its caller.
  float flVolMicroAnim = 1;
  float flVolClock = 1;
  float flVolDoubleCoins = 1;
  float flVolPayRevive = 1;
  float flVolBirdUp = 1;
  float flVolScreenPass = 1;
  float flVolButtonPress = 1;
  float flVolScreenRiseUp = 1;
  float flVolScreenRiseDown = 1;
  float flVolScreenRiseShop = 1;
  float flVolCsheep = 1;
  float flVolCsheepExit = 1;
  float flVolSpykeUp = 1;
  float flVolSpykeDown = 1;
  float flVolPortalEnter = 1;
  float flVolPortalExit = 1;
  float flVolCubeRotateEnter = 1;
  float flVolCubeRotateStay = 1;
  float flVolCubeRotateExit = 1;
  float flVolCannonFire = 1;
  float flVolCannonRecive = 1;
  float flVolExplose = 1;
  float flVolWolfHowl = 1;
  float flVolEtShot = 1;
  float flVolEtShotExplose = 1;
  float flVolEtDeath = 1;

  // flPitMusic and flPitMicroAnim are kept with the bank but no sound applies them.
  float flPitchFinalMusic = 1;
  float flPitStageWin = 1;
  float flPitUhou = 1;
  float flPitColectable = 1;
  float flPitGate = 1;
  float flPitDeath = 1;
  float flPitMusic = 1;
  float flPitMicroAnim = 1;
  // The pitch the ticking starts with; PitchClockTime can replace it until the next start.
  float flPitClock = 1;
  float flPitDoubleCoins = 1;
  float flPitPayRevive = 1;
  float flPitBirdUp = 1;
  float flPitScreenPass = 1;
  float flPitButtonPress = 1;
  float flPitScreenRiseUp = 1;
  float flPitScreenRiseDown = 1;
  float flPitScreenRiseShop = 1;
  float flPitCsheep = 1;
  float flPitCsheepExit = 1;
  float flPitSpykeDown = 1;
  float flPitSpykeUp = 1;
  float flPitPortalEnter = 1;
  float flPitPortalExit = 1;
  float flPitCubeRotateEnter = 1;
  float flPitCubeRotateStay = 1;
  float flPitCubeRotateExit = 1;
  float flPitCannonFire = 1;
  float flPitCannonRecive = 1;
  float flPitExplose = 1;
  float flPitWolfHowl = 1;
  float flPitEtShot = 1;
  float flPitEtShotExplose = 1;
  float flPitEtDeath = 1;

  static void reflect(TypeBuilder<SOSoundManager>& type);
};

}  // namespace barn
