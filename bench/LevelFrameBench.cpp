#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameSetup.h"
#include "game_registration.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// One frame of a real level, headless: the game's logic, physics and animation (no drawing).
void BM_LevelFrameHeadless(benchmark::State& state) {
  Log::global().setEcho(false);
  std::filesystem::path data = std::filesystem::temp_directory_path() / "barnslide-bench-level";
  std::filesystem::remove_all(data);
  Engine engine;
  GameSetup setup;
  setup.contentDir = BARNSLIDE_CONTENT_DIR;
  setup.dataDir = data;
  setup.audio.output = AudioOutput::Silent;
  // Other benchmarks of this program register test types of their own.
  registerAllTypes(TypeRegistry::global());
  setUpGame(engine, setup);
  std::string error;
  if (!engine.loadSceneNow("FasesOficiais - 1A", &error)) {
    state.SkipWithError(("level 1A did not load: " + error).c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);  // past the loading screen
  for (auto _ : state) engine.frame(1.0f / 60);
  state.counters["objects"] = static_cast<double>(engine.activeScene().objectCount());
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_LevelFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn
