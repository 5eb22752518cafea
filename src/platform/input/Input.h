#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace barn {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* touchPhaseName(TouchPhase phase);
// Parses "began", "moved", "stationary", "ended", "cancelled"/"canceled" (any case).
bool parseTouchPhase(const std::string& text, TouchPhase& phase);

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;       // screen pixels, origin bottom-left, y up
  Vector2 deltaPosition;  // since the previous frame
};

// What the player did this frame. Sources (a device, a replay file) feed it before each
// frame; components read it during the frame.
class Input {
 public:
  // Touches as they stand this frame, in finger order.
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch* touch(int index) const {
    return index >= 0 && index < touchCount() ? &touches_[static_cast<size_t>(index)] : nullptr;
  }
  // Key names as SDL names them: "Right", "F7", "Escape", "Return".
  bool keyDown(const std::string& name) const { return keysDown_.count(name) > 0; }
  bool keyHeld(const std::string& name) const { return keysHeld_.count(name) > 0; }
  const std::set<std::string>& keysDownThisFrame() const { return keysDown_; }
  // Text typed this frame (UTF-8), as the keyboard or the on-screen keyboard composed it.
  const std::string& textEntered() const { return textEntered_; }

  // --- For sources ---
  // Starts a new frame: ended and cancelled touches go, the rest become stationary
  // unless moved again, touches held over from the last frame come in, and this frame's key
  // presses are cleared.
  void beginFrame();
  // A touch event for this frame. A finger id seen for the first time must begin.
  // A finger id whose touch has already ended in this frame starts a new touch: that one is
  // held over to the next frame, so that the end is seen and the two never merge into one.
  void feedTouch(int fingerId, TouchPhase phase, Vector2 position);
  void feedKeyDown(const std::string& name);
  void feedKeyUp(const std::string& name);
  // Appends typed text (UTF-8) for this frame.
  void feedText(const std::string& utf8) { textEntered_ += utf8; }
  void clear();

 private:
  struct TouchEvent {
    int fingerId;
    TouchPhase phase;
    Vector2 position;
  };

  std::vector<Touch> touches_;
  std::vector<TouchEvent> heldOver_;  // events of touches that begin in the next frame
  std::set<std::string> keysDown_;
  std::set<std::string> keysHeld_;
  std::string textEntered_;
};

// Feeds the Input before every frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called at the start of frame `frame` (counting from 0), after Input::beginFrame.
  virtual void feed(uint64_t frame, Input& input) = 0;
};

}  // namespace barn
