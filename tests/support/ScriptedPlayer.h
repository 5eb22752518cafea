#pragma once

#include <deque>
#include <string>
#include <utility>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace barn {

class Engine;

// Plays queued input as a player would: per frame, one key pressed and released, one piece of
// typed text and one touch event of finger 0.
class ScriptedPlayer : public InputSource {
 public:
  void feed(uint64_t frame, Input& input) override;
  // Queues finger 0 going down and lifting at `at`.
  void tap(Vector2 at);

  std::deque<std::string> keys;
  std::deque<std::string> texts;
  std::deque<std::pair<TouchPhase, Vector2>> touches;
};

// The centre, in screen pixels, of the shown control whose path ends with `pathEnd`
// ("TopBar/Settings"); a test failure and (0, 0) when there is none.
Vector2 controlCentre(Engine& engine, const std::string& pathEnd);

// Whether a move of the level's animal is over, `elapsed` seconds after it began: the animal
// rests against a wall again (after the first tenth of a second, while it still leaves its
// wall), or it is gone, or the level has ended.
bool moveIsOver(float elapsed);

}  // namespace barn
