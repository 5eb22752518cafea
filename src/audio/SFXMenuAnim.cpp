/*
 * Routes clips and a volume from operations registered by name to one of two sound managers,
 * testing each before use because either may be absent. Only ActiveSFX reads the flag; the other
 * two have a fixed target.
 */
#include "audio/SFXMenuAnim.h"

#include "audio/SoundManager.h"
#include "audio/SoundManagerMenu.h"
#include "platform/audio/AudioClip.h"

namespace barn {

void SFXMenuAnim::reflect(TypeBuilder<SFXMenuAnim>& type) {
  type.field("getSoundManagerMenu", &SFXMenuAnim::getSoundManagerMenu)
      .operation("ActiveSFX", &SFXMenuAnim::ActiveSFX)
      .operation("ActiveSFXClound", &SFXMenuAnim::ActiveSFXClound)
      .operation("ActiveSFXButtonsWin", &SFXMenuAnim::ActiveSFXButtonsWin);
}

void SFXMenuAnim::ActiveSFX(AudioClip* sfx) {
  if (getSoundManagerMenu) {
    // With the flag set and no level manager the clip is dropped; the menu's manager is not tried
    // instead.
    if (SoundManager::instance) SoundManager::instance->MicroAnim(sfx);
  } else if (SoundManagerMenu::instance) {
    SoundManagerMenu::instance->PlaySFXMicroAnimations(sfx);
  }
}

void SFXMenuAnim::ActiveSFXClound(AudioClip* sfx) {
  if (SoundManagerMenu::instance) SoundManagerMenu::instance->PlaySFXMicroAnimationsClound(sfx);
}

void SFXMenuAnim::ActiveSFXButtonsWin(float volume) {
  if (SoundManager::instance) SoundManager::instance->ActiveSFXButtonsWin(volume);
}

}  // namespace barn
