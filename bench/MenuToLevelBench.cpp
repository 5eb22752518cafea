// The way from the menu into level 1A in a real window, as a player takes it: the play control
// covers the menu with the loading screen, the level loads in the background and the loading
// screen uncovers it. Each frame's main-thread time (events, frame, picture) is taken, and the
// longest one is reported: a frame above 33 ms would show as a stutter at 30 fps. Needs a
// display (DISPLAY, for example an Xvfb server).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/GameSetup.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"

namespace barn::bench {
namespace {

void BM_MenuToLevelInWindow(benchmark::State& state) {
  Log::global().setEcho(false);
  namespace fs = std::filesystem;
  const fs::path dataDir =
      fs::temp_directory_path() / ("barnslide-bench-menu-" + std::to_string(std::random_device{}()));
  Engine engine{EngineSettings{0.02f, false}};
  GameSetup setup;
  setup.contentDir = BARNSLIDE_CONTENT_DIR;
  setup.dataDir = dataDir;
  setUpGame(engine, setup);
  std::string error;
  std::unique_ptr<Window> window = Window::open(engine, WindowOptions{}, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  // The longest frame of each stretch tells where a stutter comes from: the menu's frames while
  // the loading screen covers it, the frame at whose end the level replaces the menu, the level's
  // first frames (first use of its shaders, textures and meshes) and its later ones.
  // The first pass is the one a player meets: the renderer draws its first level then.
  double longest = 0, firstPass = 0, total = 0, menu = 0, sceneChange = 0, levelFirst = 0, levelLater = 0;
  int pass = 0;
  int frames = 0, framesSinceChange = -1;
  const bool echoFrames = std::getenv("BARNSLIDE_BENCH_FRAMES") != nullptr;
  auto timedStep = [&] {
    const std::string before = engine.activeScene().name();
    const auto start = std::chrono::steady_clock::now();
    window->step(1.0f / 60);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, ms);
    if (pass == 1) firstPass = std::max(firstPass, ms);
    const bool changed = engine.activeScene().name() != before;
    if (changed) {
      sceneChange = std::max(sceneChange, ms);
      framesSinceChange = 0;
    } else if (framesSinceChange < 0) {
      menu = std::max(menu, ms);
    } else {
      double& stretch = ++framesSinceChange <= 10 ? levelFirst : levelLater;
      stretch = std::max(stretch, ms);
    }
    if (echoFrames) std::fprintf(stderr, "frame %3d%s %6.2f ms\n", frames, changed ? " (change)" : "", ms);
    total += ms;
    ++frames;
  };
  for (auto _ : state) {
    state.PauseTiming();
    engine.loadSceneNow("Menu");
    for (int i = 0; i < 30; ++i) window->step(1.0f / 60);  // the menu has opened
    Animator* loadingScreen = nullptr;
    for (auto& root : engine.activeScene().roots())
      if (SceneObject* loading = root->name() == "Menu" ? root->find("Loading") : nullptr)
        loadingScreen = loading->getComponent<Animator>();
    if (!loadingScreen) {
      state.SkipWithError("the menu has no loading screen");
      break;
    }
    framesSinceChange = -1;
    ++pass;
    state.ResumeTiming();
    // The play control's action: the loading screen, then the load in the background.
    loadingScreen->play("LoadAuto");
    for (int i = 0; i < 120 && engine.activeScene().name() != "FasesOficiais - 1A"; ++i) timedStep();
    for (int i = 0; i < 90; ++i) timedStep();  // the level uncovered and playing
  }
  state.counters["longestFrameMs"] = longest;
  state.counters["firstPassLongestMs"] = firstPass;
  state.counters["meanFrameMs"] = frames ? total / frames : 0;
  state.counters["menuLongestMs"] = menu;
  state.counters["sceneChangeFrameMs"] = sceneChange;
  state.counters["levelFirst10LongestMs"] = levelFirst;
  state.counters["levelLaterLongestMs"] = levelLater;
  window.reset();
  std::error_code ignored;
  fs::remove_all(dataDir, ignored);
}
BENCHMARK(BM_MenuToLevelInWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace barn::bench
