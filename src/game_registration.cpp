#include "game_registration.h"

#include "ads/MainThreadWorker.h"
#include "platform/PlatformTypes.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerAllTypes(TypeRegistry& registry) {
  registerPlatformTypes(registry);
  registry.addComponent<MainThreadWorker>("MainThreadWorker");
}

}  // namespace barn
