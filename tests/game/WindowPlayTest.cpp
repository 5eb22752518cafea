/*
 * Plays level 1A to its goal in a real window, with synthetic SDL events standing in for keyboard,
 * mouse and finger. An event is pushed on SDL's queue, the window's step pumps it, the event hook
 * hands it to the SDL input source, and the engine reads that source in its frames. The helpers
 * send one event per frame, so a gesture unfolds over several frames as it would on a desktop.
 * Without a usable display the test is skipped.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/input/SdlInput.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"
#include "support/VirtualDisplay.h"

namespace barn {
namespace {

// The game in a real window, driven through SDL's own event queue as the desktop and a touch
// screen deliver it: the window's event pump, the SDL translation and the game's handlers.
class WindowPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip ends SetUp and bypasses the test body, but gtest still calls TearDown, where the
    // window can therefore be null.
    if (!display.available()) GTEST_SKIP() << display.problem();
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "window");
    std::string error;
    window = Window::open(engine, WindowOptions{}, &error);
    ASSERT_TRUE(window) << error;
    input = std::make_unique<SdlInputSource>(engine.screen());
    // The hook calls through the input member, so the source is created first and must outlive the
    // window that holds the hook.
    window->setEventHook([this](const SDL_Event& event) { input->push(event); });
    engine.setInputSource(input.get());
  }
  void TearDown() override {
    // The engine lets go of the source and the window goes with its hook before the members are
    // destroyed. The input member is declared last and so is destroyed first, ahead of the engine.
    engine.setInputSource(nullptr);
    window.reset();
    removeDataFolder(dataDir);
  }

  void step() { ASSERT_TRUE(window->step(1.0f / 60)); }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) step();
  }
  // One event through SDL's queue, then the frame that takes it.
  void send(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
    // an error, so anything but 1 fails.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    step();
  }
  void untilAtRest() {
    // Gives up silently after four seconds of frames; the caller has to check where the animal
    // ended.
    for (float t = 0; t < 4.0f; t += 1.0f / 60) {
      step();
      if (moveIsOver(t)) return;
    }
  }

  static Vector2 along(const std::string& direction) {
    if (direction == "Up") return {0, -1};  // SDL's y runs down the window
    if (direction == "Down") return {0, 1};
    if (direction == "Right") return {1, 0};
    return {-1, 0};
  }

  void pressKey(const std::string& direction) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDL_GetKeyFromName(direction.c_str());
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    send(event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    // The press had a frame of its own in send, so the key counts as held for a frame before it is
    // released.
    send(event);
  }

  // A drag of the left button across the middle of the window, in points.
  void dragMouse(const std::string& direction) {
    // Each of the three motions covers 60 points: "Right" takes x through 330, 390 and 450 with y
    // at 480, and "Up" takes y through 420, 360 and 300.
    const Vector2 start{270, 480}, way = along(direction) * 60.0f;
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = static_cast<int>(start.x);
    event.button.y = static_cast<int>(start.y);
    send(event);
    for (int i = 1; i <= 3; ++i) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.state = SDL_BUTTON_LMASK;
      motion.motion.x = static_cast<int>(start.x + way.x * static_cast<float>(i));
      motion.motion.y = static_cast<int>(start.y + way.y * static_cast<float>(i));
      send(motion);
    }
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    event.button.x = static_cast<int>(start.x + way.x * 3);
    event.button.y = static_cast<int>(start.y + way.y * 3);
    send(event);
  }

  // A finger's swipe as a touch screen reports it (normalised window coordinates).
  void swipeFinger(const std::string& direction) {
    // Here the step is a tenth of the window: "Right" moves x from 0.5 through 0.6 and 0.7 to 0.8,
    // where the finger lifts.
    const Vector2 start{0.5f, 0.5f}, way = along(direction) * 0.1f;
    auto finger = [](Uint32 type, Vector2 at) {
      SDL_Event event{};
      event.type = type;
      event.tfinger.touchId = 7;
      event.tfinger.fingerId = 1;
      event.tfinger.x = at.x;
      event.tfinger.y = at.y;
      event.tfinger.pressure = 1;
      return event;
    };
    send(finger(SDL_FINGERDOWN, start));
    for (int i = 1; i <= 3; ++i) send(finger(SDL_FINGERMOTION, start + way * static_cast<float>(i)));
    send(finger(SDL_FINGERUP, start + way * 3.0f));
  }

  VirtualDisplay display;
  std::filesystem::path dataDir;
  Engine engine{EngineSettings{0.02f, false}};
  std::unique_ptr<Window> window;
  std::unique_ptr<SdlInputSource> input;
};

TEST_F(WindowPlayTest, LevelOneAIsPlayedToItsGoalWithKeysMouseAndFinger) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.0f);  // the loading screen lifts
  ASSERT_TRUE(PlayerControl::instance);
  const std::vector<std::string> solution = levelSolution("1A");
  ASSERT_GE(solution.size(), 3u);
  for (size_t i = 0; i < solution.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i) + ": " + solution[i]);
    const Vector3 before = PlayerControl::instance->transform().position();
    // The devices take turns: move 0 by key, 1 by mouse, 2 by finger, 3 by key again. The length
    // check above makes sure the solution has a move for each.
    switch (i % 3) {
      case 0:
        pressKey(solution[i]);
        break;
      case 1:
        dragMouse(solution[i]);
        break;
      default:
        swipeFinger(solution[i]);
        break;
    }
    untilAtRest();
    ASSERT_TRUE(PlayerControl::instance);
    // The winning move leaves the loop before the check that the animal moved, which is meant for
    // moves inside a running level.
    if (GameManager::instance->endGame) break;
    EXPECT_NE(PlayerControl::instance->transform().position(), before) << "the animal did not move";
  }
  EXPECT_TRUE(GameManager::instance->endGame) << "the goal was not reached";
  EXPECT_FALSE(GameManager::instance->dead);
}

}  // namespace
}  // namespace barn
