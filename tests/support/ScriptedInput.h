#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "platform/input/Input.h"

namespace barn {

// Feeds scripted input: one queued action per frame, nothing once the queue is empty.
class ScriptedInput : public InputSource {
 public:
  void feed(uint64_t, Input& input) override {
    if (frames.empty()) return;
    auto action = std::move(frames.front());
    frames.pop_front();
    if (action) action(input);
  }
  std::deque<std::function<void(Input&)>> frames;
};

}  // namespace barn
