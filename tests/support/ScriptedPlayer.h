#pragma once

#include <deque>
#include <string>
#include <utility>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace barn {

// Plays queued input as a player would: per frame, one key pressed and released, one piece of
// typed text and one touch event of finger 0.
class ScriptedPlayer : public InputSource {
 public:
  void feed(uint64_t frame, Input& input) override;

  std::deque<std::string> keys;
  std::deque<std::string> texts;
  std::deque<std::pair<TouchPhase, Vector2>> touches;
};

// Whether a move of the level's animal is over, `elapsed` seconds after it began: the animal
// rests against a wall again (after the first tenth of a second, while it still leaves its
// wall), or it is gone, or the level has ended.
bool moveIsOver(float elapsed);

}  // namespace barn
