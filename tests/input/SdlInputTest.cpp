/*
 * Feeds hand-built SDL events to the input translator and checks the touches, keys and text that
 * come out. Small builders make the events, a table groups them into frames, and a loop replays
 * each case through a fresh Input and SdlInput, then compares the state left after the last frame.
 * A closing test sends events through SdlInputSource and an Engine instead, to show that what is
 * pushed before a frame is seen in that frame and does not begin again in the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input/SdlInput.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Synthetic SDL events, as the window's event pump would hand them over.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  // Value-initialising zeroes what is not set below, so a case depends on just the values passed
  // in. Finger coordinates stay in SDL's form: 0 to 1 across the window, with y running down.
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// Positions are in window units, which the translator has to scale to pixels. The default id
// stands for a real mouse; passing SDL_TOUCH_MOUSEID instead marks an event that SDL derived from
// a touch, and the table expects those to be dropped, or one finger would count twice.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  // Non-zero marks the auto-repeat of a key that stays down. The held-key case sends one in its
  // second frame and expects "Left" to be held but not newly pressed.
  e.key.repeat = repeat;
  return e;
}
// The default pad id is the same in padAxis and padRemoved, so an unplug event matches the pad
// whose button and stick were used before it.
SDL_Event padButton(Uint32 type, Uint8 button, SDL_JoystickID pad = 3) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  e.cbutton.which = pad;
  return e;
}
SDL_Event padAxis(Uint8 axis, Sint16 value, SDL_JoystickID pad = 3) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  e.caxis.which = pad;
  return e;
}
SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copying one byte less than the buffer holds keeps the final zero from the initialisation,
  // since strncpy adds no terminator when the source fills the count. Longer text would be cut
  // short.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}
SDL_Event focusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}
SDL_Event padRemoved(SDL_JoystickID pad = 3) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

// Turns a deflection from -1 to 1 into SDL's axis range; the cast drops the fraction, so 0.8 gives
// 26213. Values beyond that range would not fit the 16 bits. The table brackets two thresholds
// with it: 0.45 presses nothing while 0.6 does, and a pressed arrow survives 0.35 but not 0.2.
Sint16 stick(float deflection) {
  return static_cast<Sint16>(deflection * 32767.0f);
}

// One touch as Input should report it, in pixels with y up. Id 0 is the mouse and touch fingers
// count from 1, so the two cannot clash.
struct Expected {
  int fingerId;
  TouchPhase phase;
  Vector2 position;
};

// The trailing members have defaults, and leaving one out still asserts something: a case that
// lists no keys expects none of the checked keys held or pressed, and one with an empty touch list
// expects no touch at all.
struct Case {
  const char* name;
  // Events of each frame; Input::beginFrame runs between frames.
  std::vector<std::vector<SDL_Event>> frames;
  std::vector<Expected> touches = {};  // after the last frame
  std::vector<std::string> held = {};  // keys held after the last frame
  std::vector<std::string> down = {};  // keys pressed in the last frame
  // Text pieces of one frame are joined in order, so "Mu" and "ú" give "Muú".
  std::string typed = "";
};

TEST(SdlInputMapping, EventsBecomeTouchesAndKeys) {
  // The density of 2 applies to the mouse and not to fingers. A mouse at (100, 40) becomes x = 100
  // * 2 = 200 and y = 960 - 40 * 2 = 880, whereas a finger at (0.25, 0.25) is scaled by the screen
  // size to x = 0.25 * 540 = 135 and y = 0.75 * 960 = 720.
  const Screen screen{540, 960, 2.0f};
  const Case cases[] = {
      {"finger down: normalised y-down becomes pixels y-up",
       {{finger(SDL_FINGERDOWN, 55, 0.25f, 0.25f)}},
       {{1, TouchPhase::Began, {135, 720}}}},
      {"finger moving in the next frame",
       {{finger(SDL_FINGERDOWN, 55, 0.5f, 0.5f)}, {finger(SDL_FINGERMOTION, 55, 0.75f, 0.5f)}},
       {{1, TouchPhase::Moved, {405, 480}}}},
      {"finger held still",
       {{finger(SDL_FINGERDOWN, 55, 0.5f, 0.5f)}, {}},
       {{1, TouchPhase::Stationary, {270, 480}}}},
      {"finger lifted",
       {{finger(SDL_FINGERDOWN, 55, 0.5f, 0.5f)}, {finger(SDL_FINGERUP, 55, 0.5f, 0.0f)}},
       {{1, TouchPhase::Ended, {270, 960}}}},
      {"two fingers get their own ids",
       {{finger(SDL_FINGERDOWN, 900, 0.0f, 1.0f), finger(SDL_FINGERDOWN, 12, 1.0f, 0.0f)}},
       {{1, TouchPhase::Began, {0, 0}}, {2, TouchPhase::Began, {540, 960}}}},
      {"a lifted finger's id is free again",
       {{finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.2f, 0.5f)},
        {finger(SDL_FINGERUP, 1, 0.1f, 0.5f)},
        {finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)}},
       {{1, TouchPhase::Began, {270, 480}}, {2, TouchPhase::Stationary, {108, 480}}}},
      {"a finger landing in the frame another lifts gets an id of its own",
       {{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)},
        {finger(SDL_FINGERUP, 1, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.25f, 0.5f)}},
       {{1, TouchPhase::Ended, {270, 480}}, {2, TouchPhase::Began, {135, 480}}}},
      {"... and keeps it after the lifted one has gone",
       {{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)},
        {finger(SDL_FINGERUP, 1, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.25f, 0.5f)},
        {finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f)}},
       {{2, TouchPhase::Moved, {270, 480}}}},
      {"mouse press is finger 0, in pixels on a high-DPI screen",
       {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)}},
       {{0, TouchPhase::Began, {200, 880}}}},
      {"mouse drag moves finger 0",
       {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)}, {mouseMove(110, 40), mouseMove(120, 30)}},
       {{0, TouchPhase::Moved, {240, 900}}}},
      {"mouse release ends finger 0",
       {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)}, {mouseButton(SDL_MOUSEBUTTONUP, 100, 50)}},
       {{0, TouchPhase::Ended, {200, 860}}}},
      {"mouse released and pressed again within one frame: the release is seen",
       {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)},
        {mouseButton(SDL_MOUSEBUTTONUP, 100, 40), mouseButton(SDL_MOUSEBUTTONDOWN, 50, 40)}},
       {{0, TouchPhase::Ended, {200, 880}}}},
      {"... and the new press begins in the next frame",
       {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)},
        {mouseButton(SDL_MOUSEBUTTONUP, 100, 40), mouseButton(SDL_MOUSEBUTTONDOWN, 50, 40)},
        {}},
       {{0, TouchPhase::Began, {100, 880}}}},
      {"mouse moving without a press is no touch", {{mouseMove(10, 10)}}, {}},
      {"right button is no touch", {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)}}, {}},
      {"mouse events made up from touches are ignored",
       {{finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f),
         mouseButton(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
        {mouseMove(200, 200, SDL_TOUCH_MOUSEID)}},
       {{1, TouchPhase::Stationary, {270, 480}}}},
      {"arrow key by its SDL name", {{key(SDL_KEYDOWN, SDLK_RIGHT)}}, {}, {"Right"}, {"Right"}},
      {"function, escape and return keys",
       {{key(SDL_KEYDOWN, SDLK_F7), key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_RETURN)}},
       {},
       {"Escape", "F7", "Return"},
       {"Escape", "F7", "Return"}},
      {"held key is pressed only in its first frame",
       {{key(SDL_KEYDOWN, SDLK_LEFT)}, {key(SDL_KEYDOWN, SDLK_LEFT, 1)}},
       {},
       {"Left"},
       {}},
      {"released key", {{key(SDL_KEYDOWN, SDLK_UP)}, {key(SDL_KEYUP, SDLK_UP)}}, {}, {}, {}},
      {"d-pad holds the arrows",
       {{padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
         padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}},
       {},
       {"Down"},
       {"Down"}},
      {"stick past the dead zone presses an arrow",
       {{padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.8f))}},
       {},
       {"Right"},
       {"Right"}},
      {"stick up is the up arrow", {{padAxis(SDL_CONTROLLER_AXIS_LEFTY, stick(-0.6f))}}, {}, {"Up"}, {"Up"}},
      {"stick inside the dead zone presses nothing",
       {{padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.45f))}},
       {},
       {},
       {}},
      {"stick easing back a little keeps the arrow (hysteresis)",
       {{padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.8f))},
        {padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.35f))}},
       {},
       {"Right"},
       {}},
      {"stick back near the centre lets go",
       {{padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.8f))}, {padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.2f))}},
       {},
       {},
       {}},
      {"stick flicked across changes arrow",
       {{padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(0.8f))},
        {padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(-0.9f))}},
       {},
       {"Left"},
       {"Left"}},
      {"right stick does not steer", {{padAxis(SDL_CONTROLLER_AXIS_RIGHTX, stick(1.0f))}}, {}, {}, {}},
      {"arrow held by both the keyboard and the d-pad stays held until both let go",
       {{key(SDL_KEYDOWN, SDLK_RIGHT), padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
        {key(SDL_KEYUP, SDLK_RIGHT)}},
       {},
       {"Right"},
       {}},
      {"unplugged pad lets go of its arrows",
       {{padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
         padAxis(SDL_CONTROLLER_AXIS_LEFTX, stick(-1.0f))},
        {padRemoved()}},
       {},
       {},
       {}},
      {"losing focus lets go of keys and touches",
       {{key(SDL_KEYDOWN, SDLK_DOWN), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10),
         finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)},
        {focusLost()}},
       {{0, TouchPhase::Canceled, {20, 940}}, {1, TouchPhase::Canceled, {270, 480}}},
       {},
       {}},
      {"typed text", {{text("Mu"), text("ú")}}, {}, {}, {}, "Muú"},
  };
  // Both objects are made anew for each case, so a finger, key or stick left down by one case
  // cannot leak into the next.
  for (const auto& c : cases) {
    Input input;
    SdlInput translator;
    for (const auto& frame : c.frames) {
      // This has to come before the frame's events: it moves the previous frame's state on, which
      // is how an empty second frame turns Began into Stationary. No call follows the last frame,
      // so its presses and lifted touches can still be read below.
      input.beginFrame();
      for (const auto& event : frame) translator.translate(event, input, screen);
    }
    // A fatal check, because the loop below indexes the reported touches by the expected count. A
    // mismatch ends the whole test, and later cases do not run.
    ASSERT_EQ(input.touches().size(), c.touches.size()) << c.name;
    // Touches are compared by index, so their order counts. In the case of the reused id, the
    // finger that lands last is listed first because it took over id 1.
    for (size_t i = 0; i < c.touches.size(); ++i) {
      const Touch& touch = input.touches()[i];
      EXPECT_EQ(touch.fingerId, c.touches[i].fingerId) << c.name;
      EXPECT_EQ(touch.phase, c.touches[i].phase) << c.name << ": " << touchPhaseName(touch.phase);
      // The tolerance absorbs float rounding, as fractions such as 0.2 have no exact binary form.
      EXPECT_NEAR(touch.position.x, c.touches[i].position.x, 1e-3f) << c.name;
      EXPECT_NEAR(touch.position.y, c.touches[i].position.y, 1e-3f) << c.name;
    }
    // These are the key names the cases use. A new case that expects another key must add it here,
    // or its expectation goes unchecked.
    for (const char* name : {"Right", "Left", "Up", "Down", "F7", "Escape", "Return"}) {
      bool held = std::find(c.held.begin(), c.held.end(), name) != c.held.end();
      bool down = std::find(c.down.begin(), c.down.end(), name) != c.down.end();
      // Compared in both directions, so a key that is held without being listed fails as well.
      EXPECT_EQ(input.keyHeld(name), held) << c.name << ": " << name;
      EXPECT_EQ(input.keyDown(name), down) << c.name << ": " << name;
    }
    EXPECT_EQ(input.textEntered(), c.typed) << c.name;
  }
}

// Checks the queue between push and Engine::frame, which the table bypasses by calling translate
// directly.
TEST(SdlInputSource, QueuedEventsReachTheFrameThatFollows) {
  Engine engine;
  SdlInputSource source(engine.screen());
  engine.setInputSource(&source);
  source.push(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  source.push(key(SDL_KEYDOWN, SDLK_F1));
  engine.frame(0.02f);
  // Fatal, since touch(0) is dereferenced right after.
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Began);
  // Exact equality works because 0.5 is the same after flipping y and has an exact float form.
  EXPECT_EQ(engine.input().touch(0)->position.y, engine.screen().height * 0.5f);
  EXPECT_TRUE(engine.input().keyDown("F1"));
  // Nothing is pushed before this frame. Had the queue kept its events, the finger would begin and
  // F1 would be pressed a second time.
  engine.frame(0.02f);
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Stationary);
  EXPECT_FALSE(engine.input().keyDown("F1"));
  EXPECT_TRUE(engine.input().keyHeld("F1"));
}

}  // namespace
}  // namespace barn
