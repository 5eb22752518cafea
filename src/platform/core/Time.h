#pragma once

#include <cstdint>

namespace barn {

// Game time. The game never scales time: pausing is a game flag that movers test.
struct Time {
  float deltaTime = 0;          // this frame's step (the fixed step inside a physics step)
  float unscaledDeltaTime = 0;  // this frame's step as the clock measured it
  float fixedDeltaTime = 0.02f;
  double time = 0;           // game seconds since the engine started
  double fixedTime = 0;      // game seconds simulated by physics
  uint64_t frameCount = 0;   // frames completed
  int targetFrameRate = -1;  // -1: as fast as the display allows
  // At most this much frame time is simulated in one frame, so a stall does not snowball.
  float maximumDeltaTime = 1.0f / 3.0f;
  bool inFixedStep = false;
};

}  // namespace barn
