/*
 * Hands the clip it receives to the sound manager's MicroAnim, and drops the call while no manager
 * is live.
 */
#include "audio/MicroAnimSound.h"

#include "audio/SoundManager.h"
#include "platform/audio/AudioClip.h"

namespace barn {

void MicroAnimSound::reflect(TypeBuilder<MicroAnimSound>& type) {
  type.operation("Activesfx", &MicroAnimSound::Activesfx);
}

void MicroAnimSound::Activesfx(AudioClip* acSfx) {
  if (SoundManager::instance) SoundManager::instance->MicroAnim(acSfx);
}

}  // namespace barn
