#include "audio/Vibration.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace barn {

void Vibration::Vibrate(Engine& engine, int64_t milliseconds) {
  if (Device* device = engine.system<Device>()) device->vibrate(milliseconds);
}

}  // namespace barn
