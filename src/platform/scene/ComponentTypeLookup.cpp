#include "platform/scene/ComponentTypeLookup.h"

#include <atomic>

namespace barn {

namespace {
// Components on loader threads may ask while the main thread installs.
std::atomic<const ComponentTypeLookup*> installedLookup{nullptr};
}  // namespace

const ComponentTypeLookup* ComponentTypeLookup::installed() {
  return installedLookup.load(std::memory_order_acquire);
}

void ComponentTypeLookup::install(const ComponentTypeLookup* lookup) {
  installedLookup.store(lookup, std::memory_order_release);
}

}  // namespace barn
