#include "game_registration.h"

#include "platform/PlatformTypes.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerAllTypes(TypeRegistry& registry) {
  registerPlatformTypes(registry);
}

}  // namespace barn
