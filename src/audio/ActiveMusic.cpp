/*
 * Plays the component's own audio source through an operation registered by name; without a source
 * it stays silent.
 */
#include "audio/ActiveMusic.h"

#include "platform/audio/AudioSource.h"

namespace barn {

void ActiveMusic::reflect(TypeBuilder<ActiveMusic>& type) {
  type.field("myAs", &ActiveMusic::myAs).operation("ActiveSound", &ActiveMusic::ActiveSound);
}

void ActiveMusic::ActiveSound() {
  if (myAs) myAs->play();
}

}  // namespace barn
