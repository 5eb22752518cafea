/*
 * Starts the game's music and effects on audio sources found among the children of one surviving
 * manager object. On creation a manager either becomes the shared instance and looks up its
 * sources by position, or hands over to the living one and destroys itself. An effect call then
 * puts a clip on its source, starts it and sets the levels, with the save record's switch deciding
 * between the wanted volume and 0. The level music and the final music share a flag,
 * finalMusicPlaying_, which says which of the two the switch governs. A change of scene is
 * detected by comparing the active scene with the last one recorded, and it ends the ticking and
 * the final music.
 */
#include "audio/SoundManager.h"

#include <string>

#include "audio/SOSoundManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Engine.h"

namespace barn {

namespace {

// Where each sound's source lives: the child of the manager's object, and the source's place
// among that child's audio sources.
struct SourceSlot {
  // Used only in the warning about sources that were not found.
  const char* name;
  // A pointer to member, so that one constant table can fill the fields of whichever manager runs
  // takeSources.
  Ref<AudioSource> SoundManager::*source;
  size_t child;
  size_t position;
};

// The table below goes from child 5 to child 7 because this child is looked up apart: takeSources
// decides at run time whether to use it or the gate's.
constexpr size_t kMicroAnimChild = 6;
constexpr size_t kGateChild = 3;

// Both numbers count from 0 and depend on the order of the objects in the scene: {8, 1} is the
// second audio source of the ninth child. Inserting or moving a child shifts the later ones, and
// their sounds would then come from the wrong sources or from none.
const SourceSlot kLayout[] = {
    {"asMusic", &SoundManager::asMusic, 0, 0},
    {"asMusicFinal", &SoundManager::asMusicFinal, 0, 1},
    {"asStageWin", &SoundManager::asStageWin, 1, 0},
    {"asStageWinUhou", &SoundManager::asStageWinUhou, 1, 1},
    {"asColectable", &SoundManager::asColectable, 2, 0},
    {"asGate", &SoundManager::asGate, kGateChild, 0},
    {"asStageLose", &SoundManager::asStageLose, 4, 0},
    {"asShockPlayer", &SoundManager::asShockPlayer, 5, 0},
    {"asClock", &SoundManager::asClock, 7, 0},
    {"asDoubleCoins", &SoundManager::asDoubleCoins, 8, 0},
    {"asPayRevive", &SoundManager::asPayRevive, 8, 1},
    {"asBirdUp", &SoundManager::asBirdUp, 9, 0},
    {"asCsheep", &SoundManager::asCsheep, 9, 1},
    {"asCsheepExit", &SoundManager::asCsheepExit, 9, 2},
    {"asSpykeUp", &SoundManager::asSpykeUp, 10, 0},
    {"asSpykeDown", &SoundManager::asSpykeDown, 10, 1},
    {"asButtonPress", &SoundManager::asButtonPress, 11, 0},
    {"asScreenPass", &SoundManager::asScreenPass, 11, 1},
    {"asPortalIntro", &SoundManager::asPortalIntro, 12, 0},
    {"asPortalExit", &SoundManager::asPortalExit, 12, 1},
    {"asCubeRotateEnter", &SoundManager::asCubeRotateEnter, 12, 2},
    {"asCubeRotateExit", &SoundManager::asCubeRotateExit, 12, 3},
    {"asCubeRotateStay", &SoundManager::asCubeRotateStay, 12, 4},
    {"asCannonFire", &SoundManager::asCannonFire, 13, 0},
    {"asCannonRecive", &SoundManager::asCannonRecive, 13, 1},
    {"asExplose", &SoundManager::asExplose, 13, 2},
    {"asScreenRiseUp", &SoundManager::asScreenRiseUp, 14, 0},
    {"asScreenRiseShop", &SoundManager::asScreenRiseShop, 14, 1},
    {"asScreenRiseDown", &SoundManager::asScreenRiseDown, 14, 2},
    {"asWolfHowl", &SoundManager::asWolfHowl, 15, 0},
    {"asEtShot", &SoundManager::asEtShot, 16, 0},
    {"asEtShotExplose", &SoundManager::asEtShotExplose, 16, 1},
    {"asEtDeath", &SoundManager::asEtDeath, 16, 2},
};

}  // namespace

// The strings are separate from the C++ names, so renaming a method leaves its registered name as
// it was. The audio sources are not registered because takeSources fills them from the children.
void SoundManager::reflect(TypeBuilder<SoundManager>& type) {
  type.field("mySoSound", &SoundManager::mySoSound)
      .field("mySoPlayer", &SoundManager::mySoPlayer)
      .field("finalScene", &SoundManager::finalScene)
      .field("volOtherAudioClipPressButton", &SoundManager::volOtherAudioClipPressButton)
      .field("pitchOtherAudioClipPressButton", &SoundManager::pitchOtherAudioClipPressButton)
      .operation("ShockWall", &SoundManager::ShockWall)
      .operation("LoseGame", &SoundManager::LoseGame)
      .operation("Colectables", &SoundManager::Colectables)
      .operation("GateSound", &SoundManager::GateSound)
      .operation("DoubleCoins", &SoundManager::DoubleCoins)
      .operation("PayRevive", &SoundManager::PayRevive)
      .operation("BirdUp", &SoundManager::BirdUp)
      .operation("Csheep", &SoundManager::Csheep)
      .operation("CsheepExit", &SoundManager::CsheepExit)
      .operation("SpykeUp", &SoundManager::SpykeUp)
      .operation("SpykeDown", &SoundManager::SpykeDown)
      .operation("ScreanPass", &SoundManager::ScreanPass)
      .operation("ScreenRiseUp", &SoundManager::ScreenRiseUp)
      .operation("ScreenRiseDown", &SoundManager::ScreenRiseDown)
      .operation("ScreenRiseShop", &SoundManager::ScreenRiseShop)
      .operation("ButtonPress", &SoundManager::ButtonPress)
      .operation("PortalIntro", &SoundManager::PortalIntro)
      .operation("PortalExit", &SoundManager::PortalExit)
      .operation("CannonFire", &SoundManager::CannonFire)
      .operation("CanninRecive", &SoundManager::CanninRecive)
      .operation("Explose", &SoundManager::Explose)
      .operation("CubeRotateEnter", &SoundManager::CubeRotateEnter)
      .operation("CubeRotateStay", &SoundManager::CubeRotateStay)
      .operation("CubeRotateExit", &SoundManager::CubeRotateExit)
      .operation("WolfHowl", &SoundManager::WolfHowl)
      .operation("EtShot", &SoundManager::EtShot)
      .operation("EtShotExplose", &SoundManager::EtShotExplose)
      .operation("EtDeath", &SoundManager::EtDeath)
      .operation("UhouFinalScene", &SoundManager::UhouFinalScene)
      .operation("WinAudio", &SoundManager::WinAudio)
      .operation("WinVolDownMusic", &SoundManager::WinVolDownMusic)
      .operation("MicroAnim", &SoundManager::MicroAnim)
      .operation("OtherAudioClipPressButton", &SoundManager::OtherAudioClipPressButton)
      .operation("VolOtherAudioClipPressButton", &SoundManager::VolOtherAudioClipPressButton)
      .operation("PitchOtherAudioClipPressButton", &SoundManager::PitchOtherAudioClipPressButton)
      .operation("ActiveSFXButtonsWin", &SoundManager::ActiveSFXButtonsWin)
      .operation("PlayMusic", &SoundManager::PlayMusic)
      .operation("MusicUpdate", &SoundManager::MusicUpdate)
      .operation("PlayFinalMusic", &SoundManager::PlayFinalMusic)
      .operation("SfxActive", &SoundManager::SfxActive)
      .operation("DownVolMusic", &SoundManager::DownVolMusic)
      .operation("SetClockTimeActive", &SoundManager::SetClockTimeActive)
      .operation("ClockTime", &SoundManager::ClockTime)
      .operation("PitchClockTime", &SoundManager::PitchClockTime);
}

// --- Creation and scenes ---

void SoundManager::onCreate() {
  // A manager that still lives (not one of an unloaded scene) makes this one a copy.
  if (SoundManager* live = instance.get(); live && live != this) {
    // The copy returns without taking sources or claiming the instance, so callers keep reaching
    // the manager that is already playing.
    giveWayTo(*live);
    return;
  }
  instance = Ref<SoundManager>(this);
  // Reads the manager's own children, which stay with it when it is detached from its parent
  // below.
  takeSources();
  // Detached before it is kept, so that the object no longer hangs from a parent belonging to the
  // scene.
  if (object().parent()) object().setParent(nullptr);
  engine().keepAcrossLoads(object());
  // Recorded now so that the first noticeScene in this scene sees no change and stops nothing.
  scene_ = Ref<Scene>(&engine().activeScene());
}

// The live manager must notice the new scene before it starts the final music. In the other order
// noticeScene would still hold the old scene, take the new tune for a leftover and stop it. The
// tune played is the one in the live manager's bank, not in the copy's.
void SoundManager::giveWayTo(SoundManager& live) {
  live.noticeScene();
  if (finalScene) live.PlayFinalMusic();
  object().destroy();
}

// Fills the source fields from the layout table and gathers the names of those it cannot find into
// a single warning, so that an incomplete object costs some sounds but not the whole manager.
void SoundManager::takeSources() {
  std::string missing;
  auto take = [&](const char* name, SourceField field, size_t childIndex, size_t position) {
    SceneObject* child = object().child(childIndex);
    std::vector<AudioSource*> sources =
        child ? child->getComponents<AudioSource>() : std::vector<AudioSource*>{};
    // A missing child gives an empty list, so this one test covers both an absent child and a
    // child with too few sources.
    if (position < sources.size()) {
      this->*field = Ref<AudioSource>(sources[position]);
      return;
    }
    // Left empty on purpose: the methods that play a sound test the reference and return when
    // there is nothing behind it.
    this->*field = Ref<AudioSource>();
    // Builds a list such as "asClock, asEtDeath", with the comma only from the second name on.
    missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  for (const SourceSlot& slot : kLayout) take(slot.name, slot.source, slot.child, slot.position);
  // Without its own object the micro-animation sound shares the gate's source.
  size_t microAnimChild = engine().find("MicroAnimSfx") ? kMicroAnimChild : kGateChild;
  // Taken after the table because its child depends on the search above. When it shares the gate's
  // source, a micro-animation sound and the gate sound replace each other's clip.
  take("asMicroAnim", &SoundManager::asMicroAnim, microAnimChild, 0);
  if (!missing.empty())
    log().warningf("SoundManager on '{}': no audio source for {}; those sounds stay silent", object().path(),
                   missing);
}

// Runs each frame and also from giveWayTo, so it must cost little and do its work once per change:
// the scene is recorded before anything is stopped, and later calls return at the comparison.
void SoundManager::noticeScene() {
  Scene* active = &engine().activeScene();
  if (scene_.get() == active) return;
  scene_ = Ref<Scene>(active);
  // The countdown's ticking and the final music belong to the scene that started them.
  ClockTime(false);
  // Undoes what PlayFinalMusic did. The flag guards it, so level music that the final tune did not
  // pause is left alone here.
  if (finalMusicPlaying_) {
    finalMusicPlaying_ = false;
    if (asMusicFinal) asMusicFinal->stop();
    if (asMusic) asMusic->unPause();
  }
}

// The order matters: PlayMusic sets clip and loop, MusicUpdate sets the volume by the switch, and
// PlayFinalMusic comes last because it pauses the music that the other two started.
void SoundManager::onStart() {
  PlayMusic();
  MusicUpdate();
  if (finalScene) PlayFinalMusic();
}

// Checking each frame also catches a scene that holds no copy of the manager and so never calls
// giveWayTo.
void SoundManager::onUpdate() {
  noticeScene();
}

// --- Effects ---

bool SoundManager::sfxOn() const {
  // Without a save record there is no switch to respect: sound is on.
  return !JsonLoad::instance || JsonLoad::instance->valores.sfxActive;
}

// The arguments are pointers to members, so one body serves every sound whose clip and levels are
// all in the bank. With levels 0.8 and 1.2 in the bank, the source gets 0.8 and 1.2 while sound is
// on, and 0 and 0 while it is off. The switch is read at the start only, so changing it does not
// alter an effect that is already running.
void SoundManager::effect(SourceField source, ClipField clip, LevelField volume, LevelField pitch) {
  AudioSource* target = (this->*source).get();
  if (!target) return;
  // Set before play, which starts whatever clip the source holds at that moment.
  target->clip = mySoSound ? mySoSound->*clip : nullptr;
  target->play();
  // Including the bank in the condition is what makes the two reads through mySoSound below valid.
  bool on = sfxOn() && mySoSound;
  target->volume = on ? mySoSound->*volume : 0;
  target->pitch = on ? mySoSound->*pitch : 0;
}

// Repeats the steps of effect by hand, because clip and levels come from the skin (SOPlayer) while
// effect accepts only members of the sound bank. A skin put in mySoPlayer is heard from the next
// shock on.
void SoundManager::ShockWall() {
  AudioSource* source = asShockPlayer.get();
  if (!source) return;
  source->clip = mySoPlayer ? mySoPlayer->shockPlay : nullptr;
  source->play();
  bool on = sfxOn() && mySoPlayer;
  source->volume = on ? mySoPlayer->volShockPlayer : 0;
  source->pitch = on ? mySoPlayer->PitShockPlayer : 0;
}

void SoundManager::LoseGame() {
  effect(&SoundManager::asStageLose, &SOSoundManager::acStageLose, &SOSoundManager::flVolDeath,
         &SOSoundManager::flPitDeath);
}

// There is one source for all coins, so a coin taken while the last one still sounds starts the
// clip again instead of layering it.
void SoundManager::Colectables() {
  effect(&SoundManager::asColectable, &SOSoundManager::acColectable, &SOSoundManager::flVolColectable,
         &SOSoundManager::flPitColectable);
}

void SoundManager::GateSound() {
  effect(&SoundManager::asGate, &SOSoundManager::acGate, &SOSoundManager::flVolGate,
         &SOSoundManager::flPitGate);
}

void SoundManager::DoubleCoins() {
  effect(&SoundManager::asDoubleCoins, &SOSoundManager::acDoubleCoins, &SOSoundManager::flVolDoubleCoins,
         &SOSoundManager::flPitDoubleCoins);
}

// Uses another source of the same child as DoubleCoins, so the two sounds can overlap.
void SoundManager::PayRevive() {
  effect(&SoundManager::asPayRevive, &SOSoundManager::acPayRevive, &SOSoundManager::flVolPayRevive,
         &SOSoundManager::flPitPayRevive);
}

void SoundManager::BirdUp() {
  effect(&SoundManager::asBirdUp, &SOSoundManager::acBirdUp, &SOSoundManager::flVolBirdUp,
         &SOSoundManager::flPitBirdUp);
}

void SoundManager::Csheep() {
  effect(&SoundManager::asCsheep, &SOSoundManager::acCsheep, &SOSoundManager::flVolCsheep,
         &SOSoundManager::flPitCsheep);
}

void SoundManager::CsheepExit() {
  effect(&SoundManager::asCsheepExit, &SOSoundManager::acCsheepExit, &SOSoundManager::flVolCsheepExit,
         &SOSoundManager::flPitCsheepExit);
}

// Up and down have a source each, so starting one does not cut off the other.
void SoundManager::SpykeUp() {
  effect(&SoundManager::asSpykeUp, &SOSoundManager::acSpykeUp, &SOSoundManager::flVolSpykeUp,
         &SOSoundManager::flPitSpykeUp);
}

void SoundManager::SpykeDown() {
  effect(&SoundManager::asSpykeDown, &SOSoundManager::acSpykeDown, &SOSoundManager::flVolSpykeDown,
         &SOSoundManager::flPitSpykeDown);
}

void SoundManager::ScreanPass() {
  effect(&SoundManager::asScreenPass, &SOSoundManager::acScreenPass, &SOSoundManager::flVolScreenPass,
         &SOSoundManager::flPitScreenPass);
}

void SoundManager::ScreenRiseUp() {
  effect(&SoundManager::asScreenRiseUp, &SOSoundManager::acScreenRiseUp, &SOSoundManager::flVolScreenRiseUp,
         &SOSoundManager::flPitScreenRiseUp);
}

void SoundManager::ScreenRiseDown() {
  effect(&SoundManager::asScreenRiseDown, &SOSoundManager::acScreenRiseDown,
         &SOSoundManager::flVolScreenRiseDown, &SOSoundManager::flPitScreenRiseDown);
}

void SoundManager::ScreenRiseShop() {
  effect(&SoundManager::asScreenRiseShop, &SOSoundManager::acScreenRiseShop,
         &SOSoundManager::flVolScreenRiseShop, &SOSoundManager::flPitScreenRiseShop);
}

// Shares its source with OtherAudioClipPressButton, and so writes clip, volume and pitch anew to
// replace what that call left there.
void SoundManager::ButtonPress() {
  effect(&SoundManager::asButtonPress, &SOSoundManager::acButtonPress, &SOSoundManager::flVolButtonPress,
         &SOSoundManager::flPitButtonPress);
}

// The source is called Intro while the bank's members are called Enter; they belong to the same
// sound.
void SoundManager::PortalIntro() {
  effect(&SoundManager::asPortalIntro, &SOSoundManager::acPortalEnter, &SOSoundManager::flVolPortalEnter,
         &SOSoundManager::flPitPortalEnter);
}

void SoundManager::PortalExit() {
  effect(&SoundManager::asPortalExit, &SOSoundManager::acPortalExit, &SOSoundManager::flVolPortalExit,
         &SOSoundManager::flPitPortalExit);
}

void SoundManager::CannonFire() {
  effect(&SoundManager::asCannonFire, &SOSoundManager::acCannonFire, &SOSoundManager::flVolCannonFire,
         &SOSoundManager::flPitCannonFire);
}

// The registered name repeats this spelling, so the two places must be changed together.
void SoundManager::CanninRecive() {
  effect(&SoundManager::asCannonRecive, &SOSoundManager::acCannonRecive, &SOSoundManager::flVolCannonRecive,
         &SOSoundManager::flPitCannonRecive);
}

void SoundManager::Explose() {
  effect(&SoundManager::asExplose, &SOSoundManager::acExplose, &SOSoundManager::flVolExplose,
         &SOSoundManager::flPitExplose);
}

// Enter, stay and exit have a source each, so the stay sound can begin while the enter sound is
// still ending.
void SoundManager::CubeRotateEnter() {
  effect(&SoundManager::asCubeRotateEnter, &SOSoundManager::acCubeRotateEnter,
         &SOSoundManager::flVolCubeRotateEnter, &SOSoundManager::flPitCubeRotateEnter);
}

void SoundManager::CubeRotateStay() {
  effect(&SoundManager::asCubeRotateStay, &SOSoundManager::acCubeRotateStay,
         &SOSoundManager::flVolCubeRotateStay, &SOSoundManager::flPitCubeRotateStay);
}

void SoundManager::CubeRotateExit() {
  effect(&SoundManager::asCubeRotateExit, &SOSoundManager::acCubeRotateExit,
         &SOSoundManager::flVolCubeRotateExit, &SOSoundManager::flPitCubeRotateExit);
}

void SoundManager::WolfHowl() {
  effect(&SoundManager::asWolfHowl, &SOSoundManager::acWolfHowl, &SOSoundManager::flVolWolfHowl,
         &SOSoundManager::flPitWolfHowl);
}

void SoundManager::EtShot() {
  effect(&SoundManager::asEtShot, &SOSoundManager::acEtShot, &SOSoundManager::flVolEtShot,
         &SOSoundManager::flPitEtShot);
}

void SoundManager::EtShotExplose() {
  effect(&SoundManager::asEtShotExplose, &SOSoundManager::acEtShotExplose,
         &SOSoundManager::flVolEtShotExplose, &SOSoundManager::flPitEtShotExplose);
}

void SoundManager::EtDeath() {
  effect(&SoundManager::asEtDeath, &SOSoundManager::acEtDeath, &SOSoundManager::flVolEtDeath,
         &SOSoundManager::flPitEtDeath);
}

// Plays the bank's cry on the source that WinVolDownMusic uses for the skin's cry; whichever is
// called later replaces the other's clip.
void SoundManager::UhouFinalScene() {
  effect(&SoundManager::asStageWinUhou, &SOSoundManager::acUhou, &SOSoundManager::flVolUhou,
         &SOSoundManager::flPitUhou);
}

// Only the start is delayed. The switch and the levels are read now, so with a delay of 1 second a
// change of the switch during that second does not affect this sound.
void SoundManager::WinAudio(float delayPlay) {
  AudioSource* source = asStageWin.get();
  if (!source) return;
  source->clip = mySoSound ? mySoSound->acStageComplete : nullptr;
  source->playDelayed(delayPlay);
  bool on = sfxOn() && mySoSound;
  source->volume = on ? mySoSound->flVolStageWin : 0;
  source->pitch = on ? mySoSound->flPitStageWin : 0;
}

void SoundManager::WinVolDownMusic() {
  AudioSource* source = asStageWinUhou.get();
  if (source) source->clip = mySoPlayer ? mySoPlayer->sfxWin : nullptr;
  // Lowered before the source is tested, so the music drops even where the cry has no source to
  // play on.
  DownVolMusic(true);
  if (!source) return;
  if (sfxOn() && mySoPlayer) {
    source->volume = mySoPlayer->volSfxWin;
    source->pitch = mySoPlayer->PitSfxWin;
  } else {
    // With the sound off only the volume is cleared; the pitch stays as it was.
    source->volume = 0;
  }
  source->play();
}

// The clip comes from the caller and only the volume from the bank. The pitch is not set, so the
// source keeps the one it has, which on a shared source is the one GateSound last gave it.
void SoundManager::MicroAnim(AudioClip* audioClip) {
  AudioSource* source = asMicroAnim.get();
  if (!source) return;
  source->clip = audioClip;
  source->play();
  source->volume = sfxOn() && mySoSound ? mySoSound->flVolMicroAnim : 0;
}

// The levels come from the two fields that VolOtherAudioClipPressButton and
// PitchOtherAudioClipPressButton set, so those must be called first to matter. No bank is needed
// here, which is why only the switch is tested.
void SoundManager::OtherAudioClipPressButton(AudioClip* aclip) {
  AudioSource* source = asButtonPress.get();
  if (!source) return;
  source->clip = aclip;
  source->play();
  source->pitch = pitchOtherAudioClipPressButton;
  source->volume = sfxOn() ? volOtherAudioClipPressButton : 0;
}

// Borrows the wall shock's source, so a button press here replaces a shock that is still sounding,
// while the ordinary button source stays free.
void SoundManager::ActiveSFXButtonsWin(float volume) {
  AudioSource* source = asShockPlayer.get();
  if (!source) return;
  source->clip = mySoSound ? mySoSound->acButtonPress : nullptr;
  source->play();
  source->volume = sfxOn() ? volume : 0;
}

// --- Music ---

void SoundManager::PlayMusic() {
  // Sets no volume: MusicUpdate does that, and onStart calls it right afterwards.
  AudioSource* source = asMusic.get();
  if (!source) return;
  source->clip = mySoSound ? mySoSound->music : nullptr;
  source->play();
  source->loop = true;
}

void SoundManager::MusicUpdate() {
  bool on = sfxOn() && mySoSound;
  if (finalMusicPlaying_) {
    // The final scene's tune stands in for the level music: the switch governs it instead.
    if (asMusicFinal) asMusicFinal->volume = on ? mySoSound->flVolFinalMusic : 0;
    // Returning here matters because the play call below would start the level music again under
    // the final tune.
    return;
  }
  AudioSource* source = asMusic.get();
  if (!source) return;
  source->play();
  source->volume = on ? mySoSound->flVolMusic : 0;
}

void SoundManager::PlayFinalMusic() {
  AudioSource* source = asMusicFinal.get();
  // Without a source for the tune the level music is not paused and the flag stays false, so the
  // scene keeps its ordinary music.
  if (!source) return;
  source->clip = mySoSound ? mySoSound->finalMusic : nullptr;
  source->play();
  source->loop = true;
  bool on = sfxOn() && mySoSound;
  source->volume = on ? mySoSound->flVolFinalMusic : 0;
  source->pitch = on ? mySoSound->flPitchFinalMusic : 0;
  // Two tunes at once would clash: the level music waits until the final scene is left.
  if (asMusic) asMusic->pause();
  // From here on MusicUpdate governs the final tune, and noticeScene knows that there is something
  // to undo.
  finalMusicPlaying_ = true;
}

// The record is written first because MusicUpdate reads the switch back from it. Without a record
// there is nowhere to keep the choice, and sound stays on. Nothing is saved to disk here.
void SoundManager::SfxActive(bool active) {
  if (JsonLoad* save = JsonLoad::instance.get()) save->valores.sfxActive = active;
  MusicUpdate();
}

void SoundManager::DownVolMusic(bool dowm) {
  // With the sound off the music is at volume 0, and a new level here would make it audible.
  if (!sfxOn()) return;
  AudioSource* source = asMusic.get();
  if (!source) return;
  // Computed from the bank and not from the current volume, so lowering twice still gives a third:
  // 0.9 becomes 0.3 both times.
  float full = mySoSound ? mySoSound->flVolMusic : 0;
  source->volume = dowm ? full / 3 : full;
  // Happens once, at the first call that gets past the two returns above; a call made with the
  // sound off leaves it pending.
  if (pauseMusic) {
    source->unPause();
    pauseMusic = false;
  }
}

// --- The countdown's clock ---

void SoundManager::ClockTime(bool desabled) {
  // Despite the parameter's name, true starts the ticking and false pauses it. For the calls
  // false, true, true: the first pauses and arms, the second starts and disarms, and the third
  // returns early, so the ticking is not started over while it runs.
  AudioSource* source = asClock.get();
  if (!desabled) {
    if (source) source->pause();
    clocktimeActive = true;
    return;
  }
  if (!clocktimeActive) return;
  // Disarmed even when there is no source, so the state follows the calls and not the scene's
  // objects.
  clocktimeActive = false;
  if (!source) return;
  source->clip = mySoSound ? mySoSound->acClock : nullptr;
  source->play();
  // The earlier stop was a pause, so the pause is lifted as well as play being called.
  source->unPause();
  source->loop = true;
  bool on = sfxOn() && mySoSound;
  source->volume = on ? mySoSound->flVolClock : 0;
  source->pitch = on ? mySoSound->flPitClock : 0;
}

// Holds until ClockTime next starts the ticking, which writes the bank's pitch again.
void SoundManager::PitchClockTime(float valorPitch) {
  if (AudioSource* source = asClock.get()) source->pitch = valorPitch;
}

}  // namespace barn
