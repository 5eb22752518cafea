/*
 * Turns four operations registered by name into calls on the shared sound manager, all through one
 * helper that receives the manager's method as a member pointer.
 */
#include "audio/SoundAnimActive.h"

#include "audio/SoundManager.h"

namespace barn {

namespace {

// Holds the single test for a live manager, so the methods below need none. It accepts only
// methods without parameters or result.
void forward(void (SoundManager::*sound)()) {
  if (SoundManager* manager = SoundManager::instance.get()) (manager->*sound)();
}

}  // namespace

void SoundAnimActive::reflect(TypeBuilder<SoundAnimActive>& type) {
  type.operation("ActiveSoundPassScreen", &SoundAnimActive::ActiveSoundPassScreen)
      .operation("ActiveSoundScreenRiseUp", &SoundAnimActive::ActiveSoundScreenRiseUp)
      .operation("ActiveSoundScreenRiseDown", &SoundAnimActive::ActiveSoundScreenRiseDown)
      .operation("ActiveSoundScreenRiseShop", &SoundAnimActive::ActiveSoundScreenRiseShop);
}

void SoundAnimActive::ActiveSoundPassScreen() {
  forward(&SoundManager::ScreanPass);
}

void SoundAnimActive::ActiveSoundScreenRiseUp() {
  forward(&SoundManager::ScreenRiseUp);
}

void SoundAnimActive::ActiveSoundScreenRiseDown() {
  forward(&SoundManager::ScreenRiseDown);
}

void SoundAnimActive::ActiveSoundScreenRiseShop() {
  forward(&SoundManager::ScreenRiseShop);
}

}  // namespace barn
