/*
 * Keeps the player's touches, keys and typed text for the current frame. beginFrame ages the state
 * first: finished touches leave, the others turn stationary, and one-frame data is emptied.
 * Sources then feed events, which feedTouch merges into one entry per finger id, while keys are
 * kept both as held and as pressed this frame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace barn {

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "cancelled";
  }
  return "?";
}

// On unknown text it returns false and leaves `phase` as it was.
bool parseTouchPhase(const std::string& text, TouchPhase& phase) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "began")
    phase = TouchPhase::Began;
  else if (lower == "moved")
    phase = TouchPhase::Moved;
  else if (lower == "stationary")
    phase = TouchPhase::Stationary;
  else if (lower == "ended")
    phase = TouchPhase::Ended;
  else if (lower == "cancelled" || lower == "canceled")
    phase = TouchPhase::Canceled;
  else
    return false;
  return true;
}

void Input::beginFrame() {
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  keysDown_.clear();
  textEntered_.clear();
  // Replaying may hold events over once more, for instance after a second end and restart, so the
  // list is emptied before feedTouch appends to it. It must follow the removal above, or the old
  // touch would still occupy the id.
  std::vector<TouchEvent> heldOver = std::move(heldOver_);
  heldOver_.clear();
  for (const TouchEvent& event : heldOver) feedTouch(event.fingerId, event.phase, event.position);
}

void Input::feedTouch(int fingerId, TouchPhase phase, Vector2 position) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  if (it == touches_.end()) {
    if (phase != TouchPhase::Began) {
      // A finger we never saw begin: treat its first report as the beginning.
      phase = phase == TouchPhase::Ended || phase == TouchPhase::Canceled ? phase : TouchPhase::Began;
    }
    touches_.push_back({fingerId, phase, position, {}});
    std::sort(touches_.begin(), touches_.end(),
              [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    return;
  }
  if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
    heldOver_.push_back({fingerId, phase, position});
    return;
  }
  // Several moves in one frame add up: x going 10, 13, 18 gives a delta of 3 + 5 = 8.
  it->deltaPosition = it->deltaPosition + (position - it->position);
  it->position = position;
  // A touch that began this frame keeps saying so even if it also moved.
  if (it->phase == TouchPhase::Began && phase == TouchPhase::Moved) return;
  it->phase = phase;
}

void Input::feedKeyDown(const std::string& name) {
  // A key already held is not a new press, so repeated downs do not show in keyDown again.
  if (!keysHeld_.count(name)) keysDown_.insert(name);
  keysHeld_.insert(name);
}

void Input::feedKeyUp(const std::string& name) {
  keysHeld_.erase(name);
}

void Input::clear() {
  touches_.clear();
  heldOver_.clear();
  keysDown_.clear();
  keysHeld_.clear();
  textEntered_.clear();
}

}  // namespace barn
