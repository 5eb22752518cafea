#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"

union SDL_Event;
struct SDL_Window;

namespace barn {

class Framebuffer;

struct WindowOptions {
  std::string title = "Barnslide";
  int width = 540;  // in points; high-DPI screens give more pixels
  int height = 960;
  bool resizable = true;
  bool fullscreen = false;
};

// The game's window: an SDL window with an OpenGL ES 3.0 context. It writes its drawable size
// into Engine::screen(), runs the frame loop at Time::targetFrameRate, toggles fullscreen on
// F11 and Alt+Enter, and tells the engine when the game goes to the background (focus lost,
// minimised) and comes back. Every SDL event is handed to the event hook first (input).
class Window : public RenderOutput {
 public:
  // Null with a clear reason when there is no display or no GL.
  static std::unique_ptr<Window> open(Engine& engine, const WindowOptions& options, std::string* error);
  ~Window() override;

  using EventHook = std::function<void(const SDL_Event&)>;
  void setEventHook(EventHook hook) { hook_ = std::move(hook); }

  // Handles pending events; false once the window is asked to close.
  bool pumpEvents();
  void present();
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  bool paused() const { return paused_; }
  // Runs frames until the window closes or the game quits, or `frameLimit` frames have been
  // shown (0: no limit). Returns the exit code.
  int run(uint64_t frameLimit = 0);
  // One pass of that loop with a given frame time and no pacing: the events, the frame, the
  // picture. False (and no frame) once the window is asked to close or the game quits.
  bool step(float deltaTime);

  bool beginFrame(RenderTarget& target) override;
  void makeCurrent() override;

  // Handles one event (pumpEvents calls it; tests feed events directly).
  void handleEvent(const SDL_Event& event);

 private:
  Window(Engine& engine) : engine_(engine) {}
  void updateScreen();
  void setPaused(bool paused);
  // The title names the scene on show ("Barnslide · Menu"): a browser tab shows it too.
  void showSceneInTitle();
  // Makes the engine's renderer (added when missing) draw into this window.
  RenderSystem& drawHere();

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  EventHook hook_;
  bool fullscreen_ = false;
  bool paused_ = false;
  bool minimized_ = false;
  bool closing_ = false;
#ifndef __EMSCRIPTEN__
  int swapInterval_ = -2;  // as last set; the browser follows its display
#endif
  std::string title_;
  std::string titledScene_;
};

// A GL context without a window on screen (SDL's offscreen video driver with Mesa's EGL when
// there is no display): frames are drawn into an image the size of Engine::screen().
class HeadlessContext : public RenderOutput {
 public:
  static std::unique_ptr<HeadlessContext> create(Engine& engine, std::string* error);
  ~HeadlessContext() override;

  bool beginFrame(RenderTarget& target) override;
  void makeCurrent() override;

 private:
  explicit HeadlessContext(Engine& engine);
  bool resize(int width, int height);

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<Framebuffer> image_;
};

// Makes the engine's renderer (added when missing) draw every frame offscreen. False with a
// reason when no GL is available.
bool enableOffscreenRendering(Engine& engine, std::string* error = nullptr);

// Writes what the renderer drew last as a PNG of the screen's size (drawing the scenes now if
// nothing was drawn yet). Call enableOffscreenRendering before running frames so the image
// includes the interface overlay of the last frame. False with a logged reason on failure.
bool renderScreenshot(Engine& engine, const std::string& pngPath);

}  // namespace barn
