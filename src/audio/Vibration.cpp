/*
 * Passes a vibration length to the engine's device and does nothing without one.
 */
#include "audio/Vibration.h"

#include "platform/device/Device.h"
#include "platform/runtime/Engine.h"

namespace barn {

void Vibration::Vibrate(Engine& engine, int64_t milliseconds) {
  if (Device* device = engine.system<Device>()) device->vibrate(milliseconds);
}

}  // namespace barn
