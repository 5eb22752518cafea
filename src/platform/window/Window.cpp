/*
 * Gives the renderer a place to draw: a visible window, or an image behind a hidden one for runs
 * without a display. In the window's loop, events come first and may change the screen size, the
 * pause state or the closing flag; then the engine runs a frame and the buffers are swapped. The
 * size travels through Engine::screen(), which the window writes and both outputs read back in
 * beginFrame. Both destructors look the renderer up in the engine to detach from it, so the engine
 * must outlive them.
 */
#include "platform/window/Window.h"
#include "platform/core/DriverAllocations.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/render/Texture.h"
#include "platform/render/gl/Framebuffer.h"

namespace barn {

namespace {

// SDL reads these attributes when it creates the window as well as the context, so this has to run
// before SDL_CreateWindow. The reset drops whatever an earlier request left behind.
void requestGlesContext() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifdef __EMSCRIPTEN__
  // The browser smooths the canvas's edges itself; the renderer draws straight into it.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
#endif
}

// Reads SDL's last error, so call it straight after the failing call: a later SDL call, such as
// the clean-up, may replace the text.
std::string sdlError(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

// --- Window -----------------------------------------------------------------------------

std::unique_ptr<Window> Window::open(Engine& engine, const WindowOptions& options, std::string* error) {
  // SDL counts these initialisations, so a successful one needs a matching SDL_QuitSubSystem on
  // every way out. A failed one took nothing and returns without it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = sdlError("no display to open a window on");
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") {
    // SDL falls back to drawing nowhere when no display server is reachable.
    if (error)
      *error =
          std::string("no display to open a window on (video driver '") + (driver ? driver : "none") + "')";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window(engine));
  window->title_ = options.title;
  requestGlesContext();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(options.width, 1), std::max(options.height, 1), flags);
  // With window_ still null the destructor skips SDL_QuitSubSystem, so this path has to call it.
  // Once the window exists the destructor does both, and calling it here too would release the
  // subsystem twice.
  if (!window->window_) {
    if (error) *error = sdlError("the window could not be opened");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    if (error) *error = sdlError("no OpenGL ES 3.0 context");
    return nullptr;  // the destructor closes the window
  }
  keepGraphicsDriversLoaded();
  window->fullscreen_ = options.fullscreen;
  // In window units, not pixels; the same 9:16 shape as the default 540 by 960.
  SDL_SetWindowMinimumSize(window->window_, 180, 320);
  // Fills Engine::screen() before the caller gets the window, so the first frame already has its
  // real size.
  window->updateScreen();
  return window;
}

Window::~Window() {
  // The renderer holds a plain pointer to this window; clearing it first keeps it from drawing
  // into a destroyed one. An output set by someone else is left alone.
  if (RenderSystem* renderer = engine_.system<RenderSystem>())
    if (renderer->output() == this) renderer->setOutput(nullptr);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// The window size is in points and the drawable size in pixels: 540 points over 1080 pixels gives
// 2 pixels per point. Width and height are kept at 1 or more, and a zero window width falls back
// to a ratio of 1.
void Window::updateScreen() {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  Screen& screen = engine_.screen();
  screen.width = std::max(pw, 1);
  screen.height = std::max(ph, 1);
  screen.pixelsPerPoint = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
}

void Window::setPaused(bool paused) {
  // Several events can report one change, as when minimising also takes the focus away; the engine
  // hears of it once.
  if (paused == paused_) return;
  paused_ = paused;
  engine_.applicationPaused(paused);
}

void Window::setFullscreen(bool on) {
  // SDL returns 0 on success, so fullscreen_ keeps its old value when the switch is refused. The
  // size is read again in both cases.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    engine_.log().warning(sdlError("fullscreen could not be changed"));
  updateScreen();
}

void Window::handleEvent(const SDL_Event& event) {
  if (hook_) hook_(event);
  switch (event.type) {
    case SDL_QUIT:
      closing_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      setPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          updateScreen();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Coming back from minimised takes two steps: the restore event clears the flag, and a
          // focus gain lifts the pause.
          if (!minimized_) setPaused(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // While this is set, beginFrame refuses to draw and the desktop loop waits instead of
          // running frames.
          minimized_ = true;
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized_ = false;
          updateScreen();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closing_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      // Key repeats are ignored, or holding F11 would flip the mode back and forth.
      if (!event.key.repeat &&
          (event.key.keysym.sym == SDLK_F11 ||
           ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT))))
        setFullscreen(!fullscreen_);
      break;
    default:
      break;
  }
}

bool Window::pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
  // Nothing resets closing_, so after a close request every later call returns false too. The
  // queue is still emptied first.
  return !closing_;
}

bool Window::beginFrame(RenderTarget& target) {
  if (minimized_) return false;
  SDL_GL_MakeCurrent(window_, context_);
  // Framebuffer 0 is the window's own back buffer, the one SDL_GL_SwapWindow shows.
  target.framebuffer = 0;
  target.width = engine_.screen().width;
  target.height = engine_.screen().height;
  return true;
}

void Window::makeCurrent() {
  SDL_GL_MakeCurrent(window_, context_);
}

void Window::present() {
#ifndef __EMSCRIPTEN__
  // With a target frame rate the loop paces itself; otherwise follow the display. (The
  // browser always follows its display: a swap interval of 0 would turn its frame callback
  // into a busy loop.)
  int interval = engine_.time().targetFrameRate > 0 ? 0 : 1;
  // swapInterval_ starts at -2, which is never chosen here, so the first present sets the
  // interval; after that SDL is called only when the target frame rate is switched on or off.
  if (interval != swapInterval_) {
    SDL_GL_SetSwapInterval(interval);
    swapInterval_ = interval;
  }
#endif
  showSceneInTitle();
  SDL_GL_SwapWindow(window_);
}

void Window::showSceneInTitle() {
  const std::string& scene = engine_.activeScene().name();
  // Runs on every present, so the title is set only when the scene's name changes. Both names
  // start empty, which leaves the title given at opening in place for an unnamed scene.
  if (scene == titledScene_) return;
  titledScene_ = scene;
  SDL_SetWindowTitle(window_, (scene.empty() ? title_ : title_ + " · " + scene).c_str());
}

RenderSystem& Window::drawHere() {
  RenderSystem* renderer = engine_.system<RenderSystem>();
  if (!renderer) renderer = &engine_.addSystem<RenderSystem>(engine_);
  // Cheap enough for step to call on each pass: an output that is already this window is not set
  // again.
  if (renderer->output() != this) renderer->setOutput(this);
  return *renderer;
}

bool Window::step(float deltaTime) {
  drawHere();
  // A quit request is tested before the events, so the queue is left unread once the game has
  // quit.
  if (engine_.quitRequested() || !pumpEvents()) return false;
  engine_.frame(deltaTime);
  present();
  return true;
}

#ifdef __EMSCRIPTEN__
namespace {

// The pointers are borrowed. `last` is the time of the last frame that ran, not of the last
// callback.
struct BrowserFrames {
  Window* window;
  Engine* engine;
  double last;  // milliseconds, the browser's clock
};

void browserFrame(void* argument) {
  auto& frames = *static_cast<BrowserFrames*>(argument);
  // At a target of 30 the limit is 33.3 - 2 = 31.3 ms: on a 60 Hz display the callback after 16.7
  // ms is skipped and the one after 33.3 ms runs.
  double now = emscripten_get_now();
  // A frame rate below the display's (the battery saver's) skips display frames; 2 ms early
  // still counts, or the display's own jitter would skip every other one.
  if (int target = frames.engine->time().targetFrameRate;
      target > 0 && now - frames.last < 1000.0 / target - 2.0)
    return;
  // Skipped callbacks leave `last` alone, so this covers the whole time since the previous frame.
  // The clamp below keeps a long gap, such as a hidden tab, from becoming one huge step.
  float dt = static_cast<float>((now - frames.last) / 1000.0);
  frames.last = now;
  if (!frames.window->step(std::clamp(dt, 0.0f, frames.engine->time().maximumDeltaTime)))
    emscripten_cancel_main_loop();
}

}  // namespace

// The browser draws when it is ready for a frame: its frame callback drives the loop, paced to
// the display, with no frame limit (the browser has no command line). This never returns; what
// lives on the callers' stack stays alive with the page.
int Window::run(uint64_t) {
  static BrowserFrames frames{this, &engine_, emscripten_get_now()};
  // 0 selects the browser's own frame callback, and 1 leaves this function by unwinding the stack,
  // which is why `frames` is static.
  emscripten_set_main_loop_arg(browserFrame, &frames, 0, 1);
  return 0;
}
#else
int Window::run(uint64_t frameLimit) {
  using Clock = std::chrono::steady_clock;
  RenderSystem* renderer = &drawHere();
  auto last = Clock::now();
  // Frames are due on a fixed schedule, so the time a sleep oversleeps is taken from the next
  // wait instead of adding up (sleeping a whole period after each frame's start gives 55 fps
  // for 60).
  auto due = last;
  uint64_t shown = 0;
  // pumpEvents stands last so that a quit or a reached limit ends the loop without taking more
  // events.
  while (!engine_.quitRequested() && (frameLimit == 0 || shown < frameLimit) && pumpEvents()) {
    auto frameStart = Clock::now();
    if (minimized_) {
      // Nothing to show: wait for the window to come back without spinning.
      SDL_WaitEventTimeout(nullptr, 100);
      // Both clocks restart, so time spent minimised counts neither as frame time nor as a backlog
      // of due frames.
      last = due = Clock::now();
      continue;
    }
    // Measured from start to start, so it includes the previous frame's sleep.
    float dt = std::chrono::duration<float>(frameStart - last).count();
    last = frameStart;
    engine_.frame(std::clamp(dt, 0.0f, engine_.time().maximumDeltaTime));
    present();
    // Minimised passes never get here, so the limit counts only frames that ran.
    ++shown;
    if (frameLimit != 0 && shown >= frameLimit) break;  // no frame to wait for
    int target = engine_.time().targetFrameRate;
    if (target > 0) {
      auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
      // With a target of 50 the period is 20 ms, and a due time of 100 ms becomes 120. If it is
      // now 125, the sleep returns at once and the next frame, due at 140, makes up the delay; if
      // it is now 145, past 140, the schedule restarts from 145.
      due += period;
      auto now = Clock::now();
      // More than a frame behind (a stall, a slow load): start the schedule again rather than
      // run frames back to back to catch up.
      if (now > due + period)
        due = now;
      else
        std::this_thread::sleep_until(due);
    } else {
      // Keeps the schedule current without a target, so one set later starts from now and not from
      // an old due time.
      due = Clock::now();
    }
  }
  renderer->setOutput(nullptr);
  return 0;
}
#endif

// --- HeadlessContext --------------------------------------------------------------------

std::unique_ptr<HeadlessContext> HeadlessContext::create(Engine& engine, std::string* error) {
  // A video subsystem that is already open keeps its driver, so the hint would change nothing; the
  // hidden window then uses that driver.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // No window to show: the offscreen driver draws through Mesa's EGL without a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  int initialised = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // Dropped right after the initialisation, so the choice of the offscreen driver does not carry
  // over to a window opened later.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (initialised != 0) {
    if (error) *error = sdlError("no video driver for offscreen rendering");
    return nullptr;
  }
  std::unique_ptr<HeadlessContext> context(new HeadlessContext(engine));
  requestGlesContext();
  // Exists to carry the GL context; its 16 by 16 size does not matter, because the frames go into
  // image_.
  context->window_ =
      SDL_CreateWindow("Barnslide (offscreen)", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!context->window_) {
    if (error) *error = sdlError("no offscreen surface");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  context->context_ = SDL_GL_CreateContext(context->window_);
  if (!context->context_) {
    if (error) *error = sdlError("no OpenGL ES 3.0 context for offscreen rendering");
    // From here on window_ is set, so the destructor destroys the window and gives the video
    // subsystem back.
    return nullptr;
  }
  keepGraphicsDriversLoaded();
  if (!context->resize(engine.screen().width, engine.screen().height)) {
    if (error) *error = "the offscreen image could not be made";
    return nullptr;
  }
  return context;
}

HeadlessContext::HeadlessContext(Engine& engine) : engine_(engine), image_(std::make_unique<Framebuffer>()) {}

HeadlessContext::~HeadlessContext() {
  if (RenderSystem* renderer = engine_.system<RenderSystem>())
    if (renderer->output() == this) renderer->setOutput(nullptr);
  if (context_) {
    // The image's GL objects belong to this context, so they are freed while it is current. Left
    // to the member's own destruction, they would go after the context was deleted.
    SDL_GL_MakeCurrent(window_, context_);
    image_.reset();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool HeadlessContext::resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The image is kept while the size matches, so frames at a steady size allocate nothing. A
  // screen of 0 by 0 counts as 1 by 1.
  if (image_->id() && width == image_->width() && height == image_->height()) return true;
  SDL_GL_MakeCurrent(window_, context_);
  return image_->ensure(width, height);
}

bool HeadlessContext::beginFrame(RenderTarget& target) {
  if (!resize(engine_.screen().width, engine_.screen().height)) return false;
  target.framebuffer = image_->id();
  // Taken from the image and not from the screen, whose size may have been raised to 1 in resize.
  target.width = image_->width();
  target.height = image_->height();
  return true;
}

void HeadlessContext::makeCurrent() {
  SDL_GL_MakeCurrent(window_, context_);
}

// --- Screenshots ------------------------------------------------------------------------

bool enableOffscreenRendering(Engine& engine, std::string* error) {
  RenderSystem* renderer = engine.system<RenderSystem>();
  if (!renderer) renderer = &engine.addSystem<RenderSystem>(engine);
  // Any output already set is kept, an open window included.
  if (renderer->output()) return true;
  auto context = HeadlessContext::create(engine, error);
  if (!context) return false;
  // Ownership moves to the renderer here, while a Window is owned by its caller and only pointed
  // to.
  renderer->adoptOutput(std::move(context));
  return true;
}

bool renderScreenshot(Engine& engine, const std::string& pngPath) {
  std::string error;
  if (!enableOffscreenRendering(engine, &error)) {
    engine.log().error("Screenshot: " + error);
    return false;
  }
  // Exists by now: the successful call above adds the renderer when it is missing.
  RenderSystem& renderer = *engine.system<RenderSystem>();
  // Finding no picture here is no failure yet, so no reason is asked for; the second read, after
  // drawing, does ask.
  auto image = renderer.readPixels();
  if (!image) {
    if (!renderer.drawNow(&error)) {
      engine.log().error("Screenshot: " + error);
      return false;
    }
    image = renderer.readPixels(&error);
  }
  if (!image) {
    engine.log().error("Screenshot: " + error);
    return false;
  }
  if (!image->savePng(pngPath)) {
    engine.log().error("Screenshot: the image could not be written to '" + pngPath + "'");
    return false;
  }
  return true;
}

}  // namespace barn
