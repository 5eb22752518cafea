/*
 * Passes two operations registered by name on to the shared sound manager, and does nothing while
 * there is none.
 */
#include "audio/ActiveSfxFinalScene.h"

#include "audio/SoundManager.h"

namespace barn {

void ActiveSfxFinalScene::reflect(TypeBuilder<ActiveSfxFinalScene>& type) {
  type.operation("ActiveSFXUhou", &ActiveSfxFinalScene::ActiveSFXUhou)
      .operation("ActiveSfxVictory", &ActiveSfxFinalScene::ActiveSfxVictory);
}

void ActiveSfxFinalScene::ActiveSFXUhou() {
  if (SoundManager::instance) SoundManager::instance->UhouFinalScene();
}

void ActiveSfxFinalScene::ActiveSfxVictory() {
  // The argument is a delay in seconds, so 0 asks for no wait.
  if (SoundManager::instance) SoundManager::instance->WinAudio(0);
}

}  // namespace barn
