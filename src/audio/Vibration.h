#pragma once

#include <cstdint>

namespace barn {

class Engine;

// The phone's vibrator as the game calls it: one call, a length in milliseconds, returning at
// once. On a desktop the device layer rumbles the connected gamepads; a headless run writes one
// log line. The call is made even for a length of 0 (vibration switched off).
class Vibration {
 public:
  static void Vibrate(Engine& engine, int64_t milliseconds);
};

}  // namespace barn
