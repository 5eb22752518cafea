#include "platform/PlatformTypes.h"

#include "platform/audio/AudioTypes.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerPlatformTypes(TypeRegistry& registry) {
  (void)registry;
  registerAudioTypes(registry);
}

}  // namespace barn
