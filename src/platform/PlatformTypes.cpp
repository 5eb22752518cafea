#include "platform/PlatformTypes.h"

#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerPlatformTypes(TypeRegistry& registry) {
  (void)registry;
}

}  // namespace barn
