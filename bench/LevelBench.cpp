// Building a level from its image: a 64 x 64 level image decoded from PNG, then the level
// builder copying one tile template per pixel under "World". Building should cost no more
// than a few times the decoding of the image alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchLevelImage.h"
#include "level/LevelLoader.h"
#include "platform/PlatformTypes.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

constexpr int kSize = 64;

std::vector<uint8_t> levelPng() {
  return bench::levelPng(kSize);
}

void BM_DecodeLevelPng64(benchmark::State& state) {
  const std::vector<uint8_t> png = levelPng();
  for (auto _ : state) {
    Texture image;
    bool decoded = image.decodePng(png);
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(image.pixels().data());
  }
}
BENCHMARK(BM_DecodeLevelPng64)->Unit(benchmark::kMicrosecond);

// The level scene's tiles from the game's content; the builder places W x H copies.
void BM_BuildLevel64(benchmark::State& state) {
  Log::global().setEcho(false);
  if (!TypeRegistry::global().contains("MeshFilter")) registerPlatformTypes(TypeRegistry::global());
  Engine engine;
  AssetStore& store = engine.addSystem<AssetStore>(fs::path(BARNSLIDE_CONTENT_DIR));
  Texture image;
  if (!image.decodePng(levelPng())) {
    state.SkipWithError("the level image did not decode");
    return;
  }
  auto scene = std::make_unique<Scene>(engine, "Bench Level");
  LevelLoader& loader = scene->createObject("Level Loader").addComponent<LevelLoader>();
  loader.setEnabled(false);  // built by hand below
  try {
    loader.branco = &store.get<ObjectTemplate>("templates/tiles/Floor.json");
    loader.cinza50 = &store.get<ObjectTemplate>("templates/tiles/Wall.json");
    loader.verde10_00 = &store.get<ObjectTemplate>("templates/tiles/Goal.json");
    loader.vermelho10_00 = &store.get<ObjectTemplate>("templates/tiles/Spikes.json");
    loader.nullreference = &store.get<ObjectTemplate>("templates/tiles/Outside.json");
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  loader.levelTexture = &image;
  engine.setActiveScene(std::move(scene));
  for (auto _ : state) {
    state.PauseTiming();
    SceneObject& world = engine.activeScene().createObject("World");
    loader.afilliete = &world;
    state.ResumeTiming();
    bool built = loader.BuildLevel();
    benchmark::DoNotOptimize(built);
    state.PauseTiming();
    world.destroy();
    engine.frame(0.0f);  // releases the copies
    state.ResumeTiming();
  }
  state.counters["objects"] = kSize * kSize;
}
BENCHMARK(BM_BuildLevel64)->Unit(benchmark::kMicrosecond);

// The builder's pass over the pixels alone: reading each colour and picking its template,
// without copying anything (what the build costs beyond the copies).
void BM_PickLevelTiles64(benchmark::State& state) {
  Texture image;
  if (!image.decodePng(levelPng())) {
    state.SkipWithError("the level image did not decode");
    return;
  }
  Engine engine;
  auto scene = std::make_unique<Scene>(engine, "Bench Level");
  LevelLoader& loader = scene->createObject("Level Loader").addComponent<LevelLoader>();
  // Every colour of the image needs a template; which one does not matter here.
  static ObjectTemplate tile{ObjectDescription{}};
  loader.branco = loader.cinza50 = loader.verde10_00 = loader.vermelho10_00 = loader.nullreference = &tile;
  loader.levelTexture = &image;
  std::vector<ObjectTemplate*> tiles;
  for (auto _ : state) {
    bool complete = loader.pickTiles(tiles);
    benchmark::DoNotOptimize(complete);
    benchmark::DoNotOptimize(tiles.data());
  }
}
BENCHMARK(BM_PickLevelTiles64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn
