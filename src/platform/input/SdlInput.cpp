/*
 * Translates queued SDL events into touches, keys and text. SdlInputSource::feed drains the queue
 * in arrival order through translate, which scales positions with the screen size of that moment
 * and sorts events into touch, mouse, key and gamepad handling. Keys from all devices go through
 * press and release, which record the holders of each key and tell Input only about the first and
 * the last. Losing the window's focus drops held keys and touches through releaseAll.
 */
#include "platform/input/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace barn {

namespace {
constexpr int kKeyboard = 0;
constexpr int kMouseFinger = 0;

// Who holds a key: the keyboard, or one gamepad's d-pad or stick.
int padHolder(SDL_JoystickID pad, bool stick) {
  // Gives each pad two numbers that clash with neither another pad nor the keyboard's 0: pad 0 has
  // 1 (d-pad) and 2 (stick), pad 1 has 3 and 4.
  return 1 + static_cast<int>(pad) * 2 + (stick ? 1 : 0);
}

const char* dpadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "Right";
    default:
      return nullptr;
  }
}
}  // namespace

SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void SdlInput::press(Input& input, const std::string& key, int holder) {
  auto& holders = holders_[key];
  if (holders.empty()) input.feedKeyDown(key);
  holders.insert(holder);
}

void SdlInput::release(Input& input, const std::string& key, int holder) {
  auto it = holders_.find(key);
  // A holder that is not holding the key changes nothing. While another holder remains, the key
  // stays down: with Right held by keyboard and stick, centring the stick does not release it.
  if (it == holders_.end() || !it->second.erase(holder)) return;
  if (it->second.empty()) {
    holders_.erase(it);
    input.feedKeyUp(key);
  }
}

void SdlInput::releaseAll(Input& input) {
  for (auto& [key, holders] : holders_) input.feedKeyUp(key);
  holders_.clear();
  // With the stick state forgotten, a stick still pushed past kStickPress presses its arrow again
  // at its next axis event.
  stickX_.clear();
  stickY_.clear();
  if (mouseHeld_) input.feedTouch(kMouseFinger, TouchPhase::Canceled, mousePosition_);
  mouseHeld_ = false;
  // These ids are all in Input's list, so feedTouch updates entries in place or holds the event
  // over; it does not insert into the vector being walked here.
  for (const Touch& touch : input.touches())
    if (touch.fingerId != kMouseFinger && touch.phase != TouchPhase::Ended)
      input.feedTouch(touch.fingerId, TouchPhase::Canceled, touch.position);
  // A finger that is still down gets a new id at its next event, and feedTouch then takes a move
  // as a beginning.
  fingers_.clear();
}

int SdlInput::touchId(SDL_TouchID touch, SDL_FingerID finger, const Input& input) {
  auto key = std::make_pair(touch, finger);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  // A new finger (or one already down before we started listening) takes the lowest free id;
  // a touch that ended in this frame still holds its id until the frame is over.
  auto taken = [&](int id) {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& entry) { return entry.second == id; }) ||
           std::any_of(input.touches().begin(), input.touches().end(),
                       [&](const Touch& shown) { return shown.fingerId == id; });
  };
  // Starts at 1 because 0 belongs to the mouse.
  int id = 1;
  while (taken(id)) ++id;
  fingers_[key] = id;
  return id;
}

void SdlInput::stickAxis(Input& input, SDL_JoystickID pad, bool horizontal, float value) {
  int& state = horizontal ? stickX_[pad] : stickY_[pad];
  int next = state;
  float magnitude = std::fabs(value);
  int side = value < 0 ? -1 : 1;
  // Two thresholds give the hysteresis: 0.6 presses Right, 0.4 keeps it, 0.2 releases it. A jump
  // from 0.6 to -0.6 swaps Right for Left at once, while one to -0.4 just releases.
  if (state == 0 && magnitude >= kStickPress)
    next = side;
  else if (state != 0 && (magnitude < kStickRelease || side != state))
    next = magnitude >= kStickPress ? side : 0;
  if (next == state) return;
  const char* negative = horizontal ? "Left" : "Up";
  const char* positive = horizontal ? "Right" : "Down";
  int holder = padHolder(pad, true);
  if (state != 0) release(input, state < 0 ? negative : positive, holder);
  if (next != 0) press(input, next < 0 ? negative : positive, holder);
  state = next;
}

void SdlInput::translate(const SDL_Event& event, Input& input, const Screen& screen) {
  auto width = static_cast<float>(screen.width);
  auto height = static_cast<float>(screen.height);
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      int id = touchId(f.touchId, f.fingerId, input);
      // SDL gives fingers as fractions with y down: (0.25, 0.25) on 540 by 960 becomes (135, 720).
      Vector2 position{f.x * width, (1.0f - f.y) * height};
      TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                      : TouchPhase::Moved;
      input.feedTouch(id, phase, position);
      if (event.type == SDL_FINGERUP) fingers_.erase({f.touchId, f.fingerId});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      Sint32 x = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
      Sint32 y = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
      Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
      if (which == SDL_TOUCH_MOUSEID) break;  // made up from a touch we already have
      // Mouse positions come in window points: with pixelsPerPoint 2 and height 960, (100, 50)
      // becomes (200, 860).
      Vector2 position{static_cast<float>(x) * screen.pixelsPerPoint,
                       height - static_cast<float>(y) * screen.pixelsPerPoint};
      if (event.type == SDL_MOUSEMOTION) {
        if (!mouseHeld_) break;
        mousePosition_ = position;
        input.feedTouch(kMouseFinger, TouchPhase::Moved, position);
      } else if (event.button.button == SDL_BUTTON_LEFT) {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Without this test, a second press or a release with no press before it, such as after
        // releaseAll, would feed a touch event that matches no change.
        if (down == mouseHeld_) break;
        mouseHeld_ = down;
        mousePosition_ = position;
        input.feedTouch(kMouseFinger, down ? TouchPhase::Began : TouchPhase::Ended, position);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) break;
      std::string name = SDL_GetKeyName(event.key.keysym.sym);
      if (name.empty()) break;
      if (event.type == SDL_KEYDOWN)
        press(input, name, kKeyboard);
      else
        release(input, name, kKeyboard);
      break;
    }
    case SDL_TEXTINPUT:
      input.feedText(event.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here but an instance id in the removal event, so the pad is
      // stored under its instance id.
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id))
          SDL_GameControllerClose(pad);  // already ours; drop the extra reference
        else
          pads_[id] = pad;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_JoystickID id = event.cdevice.which;
      // Frees arrows this pad still holds; with the pad gone, no event of its own would release
      // them. Releasing one it does not hold does nothing.
      for (const char* key : {"Up", "Down", "Left", "Right"}) {
        release(input, key, padHolder(id, false));
        release(input, key, padHolder(id, true));
      }
      stickX_.erase(id);
      stickY_.erase(id);
      if (auto it = pads_.find(id); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* key = dpadKey(event.cbutton.button)) {
        if (event.type == SDL_CONTROLLERBUTTONDOWN)
          press(input, key, padHolder(event.cbutton.which, false));
        else
          release(input, key, padHolder(event.cbutton.which, false));
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      float value = static_cast<float>(event.caxis.value) / 32767.0f;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stickAxis(input, event.caxis.which, true, value);
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stickAxis(input, event.caxis.which, false, value);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(input);
      break;
    default:
      break;
  }
}

void SdlInputSource::feed(uint64_t, Input& input) {
  while (!events_.empty()) {
    translator_.translate(events_.front(), input, screen_);
    events_.pop_front();
  }
}

}  // namespace barn
