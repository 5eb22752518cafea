#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/GameSetup.h"
#include "game_registration.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// One frame of a real level, headless: the game's logic, physics and animation (no drawing).
void levelFrame(benchmark::State& state, const std::string& level) {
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
  if (!engine.loadSceneNow("FasesOficiais - " + level, &error)) {
    state.SkipWithError(("level " + level + " did not load: " + error).c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);  // past the loading screen
  for (auto _ : state) engine.frame(1.0f / 60);
  state.counters["objects"] = static_cast<double>(engine.activeScene().objectCount());
  std::filesystem::remove_all(data);
}

void BM_LevelFrameHeadless(benchmark::State& state) {
  levelFrame(state, "1A");
}
BENCHMARK(BM_LevelFrameHeadless)->Unit(benchmark::kMicrosecond);

// The busiest level with devices: three cannons firing (one at a reflector) and a saw.
void BM_DeviceLevelFrameHeadless(benchmark::State& state) {
  levelFrame(state, "5C");
}
BENCHMARK(BM_DeviceLevelFrameHeadless)->Unit(benchmark::kMicrosecond);

// The busiest level of 4 to 9: two portal pairs, a wolf in its den and a saw shuttling by the
// coins (idle frames: the wolf wakes only at the animal's first wall stop).
void BM_HunterPortalLevelFrameHeadless(benchmark::State& state) {
  levelFrame(state, "9C");
}
BENCHMARK(BM_HunterPortalLevelFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn
