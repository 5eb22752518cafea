/*
 * Plays the menu's tunes and effects and keeps the two sound switches in step across the sound
 * bank, the stored values, the source volumes and the toggles. onStart reads both switches,
 * applies them, holds any level music that is playing and only then starts the menu tune;
 * onDestroy releases that music. Switching a sound off sets volumes to 0 and stops nothing, so a
 * clip runs on unheard and returns in mid-play.
 */
#include "audio/SoundManagerMenu.h"

#include <algorithm>

#include "audio/SOSoundManager.h"
#include "audio/SoundManager.h"
#include "persistence/JsonLoad.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"

namespace barn {

namespace {

void setVolume(const Ref<AudioSource>& source, float volume) {
  if (source) source->volume = std::clamp(volume, 0.0f, 1.0f);
}

// With no clip the source is left untouched, so whatever it was playing goes on.
void playNow(const Ref<AudioSource>& source, AudioClip* clip) {
  if (!source || !clip) return;
  source->clip = clip;
  source->play();
}

void show(const Ref<Image>& image, bool shown) {
  if (image) image->object().setActive(shown);
}

}  // namespace

void SoundManagerMenu::reflect(TypeBuilder<SoundManagerMenu>& type) {
  type.field("mySoSound", &SoundManagerMenu::mySoSound)
      .field("volMus", &SoundManagerMenu::volMus)
      .field("asMenuMusic", &SoundManagerMenu::asMenuMusic)
      .field("asMenuSfx", &SoundManagerMenu::asMenuSfx)
      .field("asSFXMicroAnim", &SoundManagerMenu::asSFXMicroAnim)
      .field("asSFXMicroAnimClound", &SoundManagerMenu::asSFXMicroAnimClound)
      .field("acMenuMusic", &SoundManagerMenu::acMenuMusic)
      .field("musicLoja", &SoundManagerMenu::musicLoja)
      .field("acSfxTest", &SoundManagerMenu::acSfxTest)
      .field("myTgMusic", &SoundManagerMenu::myTgMusic)
      .field("myTgSFX", &SoundManagerMenu::myTgSFX)
      .field("myImageEnabled", &SoundManagerMenu::myImageEnabled)
      .field("myImageMusicActive", &SoundManagerMenu::myImageMusicActive)
      .operation("SoundActive", &SoundManagerMenu::SoundActive)
      .operation("SfxActive", &SoundManagerMenu::SfxActive)
      .operation("SwitchMusic", &SoundManagerMenu::SwitchMusic)
      .operation("ActiveSfxTest", &SoundManagerMenu::ActiveSfxTest)
      .operation("PlaySFXMicroAnimations", &SoundManagerMenu::PlaySFXMicroAnimations)
      .operation("PlaySFXMicroAnimationsClound", &SoundManagerMenu::PlaySFXMicroAnimationsClound);
}

void SoundManagerMenu::onCreate() {
  claimInstance(instance, this);
}

void SoundManagerMenu::onStart() {
  if (mySoSound) {
    // Only a stored 1 means off; another number, or no Storage at all, leaves the music on.
    Storage* storage = engine().system<Storage>();
    // The sound bank lives only for the run: the switches come back from where they are kept.
    mySoSound->enabledSound = !storage || storage->getInt("Music") != 1;
    // The save record decides the effects switch. Without one, effects come on if the music is on;
    // otherwise the bank keeps its current value.
    if (JsonLoad::instance)
      mySoSound->enabledSfx = JsonLoad::instance->valores.sfxActive;
    else if (mySoSound->enabledSound)
      mySoSound->enabledSfx = true;
  }
  const bool music = !mySoSound || mySoSound->enabledSound;
  const bool effects = !mySoSound || mySoSound->enabledSfx;
  // The start goes through the same setters as the switches, so volumes and icons match the values
  // just read.
  SoundActive(music);
  SfxActive(effects);
  ValorToggle();
  if (SoundManager* levels = SoundManager::instance.get())
    if (AudioSource* levelMusic = levels->asMusic.get(); levelMusic && levelMusic->isPlaying()) {
      // Only music that is playing is paused and remembered, so onDestroy does not start music
      // that was already silent.
      levelMusic->pause();
      heldLevelMusic_ = Ref<AudioSource>(levelMusic);
    }
  PlayMusic();
}

void SoundManagerMenu::onDestroy() {
  if (AudioSource* music = heldLevelMusic_.get()) music->unPause();
}

void SoundManagerMenu::SoundActive(bool active) {
  if (mySoSound) mySoSound->enabledSound = active;
  if (Storage* storage = engine().system<Storage>()) storage->setInt("Music", active ? 0 : 1);
  setVolume(asMenuMusic, active ? volMus : 0);
  show(myImageEnabled, active);
  show(myImageMusicActive, !active);
}

void SoundManagerMenu::SfxActive(bool active) {
  if (mySoSound) mySoSound->enabledSfx = active;
  // Saves only on a real change, so the start, passing back the value just read into the bank,
  // does not write the record again.
  if (JsonLoad* save = JsonLoad::instance.get(); save && save->valores.sfxActive != active) {
    save->valores.sfxActive = active;
    save->SaveDados();
  }
  // With volMus at 0.8 the test sound gets 0.8, the clouds a fixed 0.2 and the small animations
  // 0.6. A volMus of 0.1 would give the last one -0.1, which setVolume raises to 0.
  setVolume(asMenuSfx, active ? volMus : 0);
  setVolume(asSFXMicroAnimClound, active ? 0.2f : 0);
  setVolume(asSFXMicroAnim, active ? volMus - 0.2f : 0);  // clamped: a quiet menu is not negative
}

void SoundManagerMenu::ValorToggle() {
  const bool music = !mySoSound || mySoSound->enabledSound;
  const bool effects = !mySoSound || mySoSound->enabledSfx;
  // Set without notifying, so showing the state does not trigger the toggles' own handlers.
  if (myTgMusic) myTgMusic->setIsOnWithoutNotify(music);
  if (myTgSFX) myTgSFX->setIsOnWithoutNotify(effects);
}

void SoundManagerMenu::PlayMusic() {
  if (!asMenuMusic || !acMenuMusic) return;
  asMenuMusic->clip = acMenuMusic;
  asMenuMusic->playDelayed(kMenuTuneDelay);
}

void SoundManagerMenu::SwitchMusic(bool switchM) {
  // The shop's tune starts at once, while going back to the menu tune runs through PlayMusic and
  // waits its delay again.
  if (switchM)
    playNow(asMenuMusic, musicLoja);
  else
    PlayMusic();
}

void SoundManagerMenu::ActiveSfxTest() {
  playNow(asMenuSfx, acSfxTest);
}

void SoundManagerMenu::PlaySFXMicroAnimations(AudioClip* clipSFX) {
  playNow(asSFXMicroAnim, clipSFX);
}

void SoundManagerMenu::PlaySFXMicroAnimationsClound(AudioClip* clipSFX) {
  playNow(asSFXMicroAnimClound, clipSFX);
}

}  // namespace barn
