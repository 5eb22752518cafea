#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchLevelImage.h"
#include "app/GameSetup.h"
#include "game_registration.h"
#include "level/LevelLoader.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// A `size` x `size` field of the game's tiles built from a level image beside the loaded
// level, far enough away that nothing in the level meets it: objects that stand still.
bool addStillField(Engine& engine, int size, Texture& image, std::string* error) {
  AssetStore* store = engine.system<AssetStore>();
  if (!store || !image.decodePng(bench::levelPng(size))) {
    *error = "no content or no level image";
    return false;
  }
  SceneObject& holder = engine.activeScene().createObject("Still Field Loader");
  LevelLoader& loader = holder.addComponent<LevelLoader>();
  loader.setEnabled(false);  // built by hand below
  try {
    loader.branco = &store->get<ObjectTemplate>("templates/tiles/Floor.json");
    loader.cinza50 = &store->get<ObjectTemplate>("templates/tiles/Wall.json");
    loader.verde10_00 = &store->get<ObjectTemplate>("templates/tiles/Goal.json");
    loader.vermelho10_00 = &store->get<ObjectTemplate>("templates/tiles/Spikes.json");
    loader.nullreference = &store->get<ObjectTemplate>("templates/tiles/Outside.json");
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  SceneObject& field = engine.activeScene().createObject("Still Field");
  field.transform().setPosition({500, 0, 500});
  loader.afilliete = &field;
  loader.levelTexture = &image;
  if (!loader.BuildLevel()) {
    *error = "the field was not built";
    return false;
  }
  return true;
}

// One frame of a real level, headless: the game's logic, physics and animation (no drawing).
// `stillField` cells a side of standing tiles are added beside it (0: none).
void levelFrame(benchmark::State& state, const std::string& level, int stillField = 0) {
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
  Texture fieldImage;
  if (stillField > 0 && !addStillField(engine, stillField, fieldImage, &error)) {
    state.SkipWithError(error.c_str());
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
// Level 1A with a 96 x 96 field of standing tiles beside it (about 11,000 objects in all): the
// frame should cost what moves and changes, not what stands still.
void BM_LargeLevelFrameHeadless(benchmark::State& state) {
  levelFrame(state, "1A", 96);
}
BENCHMARK(BM_LargeLevelFrameHeadless)->Unit(benchmark::kMicrosecond);

// The game's last level: the boss aiming and firing its three bullets, mud squares, the escape
// fence and the final trigger.
void BM_BossLevelFrameHeadless(benchmark::State& state) {
  levelFrame(state, "20C");
}
BENCHMARK(BM_BossLevelFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn
