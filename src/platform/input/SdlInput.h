#pragma once

#include <SDL.h>

#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"

namespace barn {

// Turns SDL's events into the game's Input:
//  - touch screens: fingers become touches (ids from 1 up, the lowest free one), SDL's
//    normalised, y-down positions become pixels with y up. A lifted finger's id is free only
//    from the next frame: a finger landing in the frame another one lifts gets an id of its
//    own, so the game sees one touch end and another begin, never one touch jump;
//  - the mouse is finger 0: press begins it, moving while held moves it, release ends it
//    (the mouse events SDL makes up from touches are ignored);
//  - keys by SDL's names ("Right", "F7", "Escape", "Return");
//  - a gamepad's d-pad and left stick hold the arrow keys (the stick with a dead zone and
//    hysteresis, so it does not chatter at the edge);
//  - typed text, for input fields.
// It keeps what it needs between events: the mouse button, the fingers, the stick.
class SdlInput {
 public:
  // Stick deflection (0..1) that presses an arrow, and the smaller one that releases it.
  static constexpr float kStickPress = 0.5f;
  static constexpr float kStickRelease = 0.3f;

  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void translate(const SDL_Event& event, Input& input, const Screen& screen);
  // Lets go of every key and touch held, when the window loses focus.
  void releaseAll(Input& input);

 private:
  void press(Input& input, const std::string& key, int holder);
  void release(Input& input, const std::string& key, int holder);
  void stickAxis(Input& input, SDL_JoystickID pad, bool horizontal, float value);
  int touchId(SDL_TouchID touch, SDL_FingerID finger, const Input& input);

  bool mouseHeld_ = false;
  Vector2 mousePosition_;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  std::map<std::string, std::set<int>> holders_;  // key -> who holds it (keyboard, pads)
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_JoystickID, int> stickX_;  // -1 left, 0 centre, 1 right
  std::map<SDL_JoystickID, int> stickY_;  // -1 up, 0 centre, 1 down
};

// An input source for the engine's frame loop: the window's event pump queues SDL events,
// and they are translated at the start of the next frame, after Input::beginFrame.
class SdlInputSource : public InputSource {
 public:
  explicit SdlInputSource(const Screen& screen) : screen_(screen) {}
  void push(const SDL_Event& event) { events_.push_back(event); }
  void feed(uint64_t frame, Input& input) override;
  SdlInput& translator() { return translator_; }

 private:
  const Screen& screen_;
  std::deque<SDL_Event> events_;
  SdlInput translator_;
};

}  // namespace barn
