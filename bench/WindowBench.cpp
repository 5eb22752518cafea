// The level-sized scene of the offscreen render benchmark, drawn in a real window at 540 x 960
// and presented each frame, as a player sees it (needs a display: DISPLAY, or run under
// xvfb-run). The window's depth buffer may differ from the renderer's own, which the kept view
// of the static objects must cope with; `worstFrameMs` is the slowest frame of the run.
//
// kept: 1 the renderer keeps the static objects' image between frames; 0 every frame in full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "RenderBenchScene.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Window.h"

namespace barn::bench {
namespace {

void BM_WindowLevelFrame(benchmark::State& state) {
  Log::global().setEcho(false);
  Engine engine;
  RenderSystem& renderer = engine.addSystem<RenderSystem>(engine);
  renderer.settings().keepStaticView = state.range(0) != 0;
  engine.time().targetFrameRate = 60;  // the window then leaves the swap to the loop's pacing
  std::string error;
  auto window = Window::open(engine, WindowOptions{"Barnslide bench", 540, 960, false, false}, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  renderer.setOutput(window.get());
  auto scene = std::make_unique<Scene>(engine, "Level");
  LevelAssets assets;
  LevelScene level = buildLevelScene(*scene, assets, BARNSLIDE_CONTENT_DIR);
  engine.setActiveScene(std::move(scene));
  for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60.0f);  // the shaders and the kept images are made
  float z = 4;
  double worst = 0;
  bool keptEveryFrame = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    z = z > 26 ? 4 : z + 0.2f;
    level.player->transform().setPosition({10, 0, z});
    window->pumpEvents();
    engine.frame(1.0f / 60.0f);
    window->present();
    renderer.finish();
    worst = std::max(
        worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    keptEveryFrame = keptEveryFrame && renderer.stats().keptView;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["worstFrameMs"] = worst;
  state.counters["keptView"] = keptEveryFrame ? 1 : 0;
  renderer.setOutput(nullptr);
}
BENCHMARK(BM_WindowLevelFrame)->Arg(1)->Arg(0)->ArgName("kept")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace barn::bench
