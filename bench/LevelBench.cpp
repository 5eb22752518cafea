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

// A fenced 64 x 64 level: walls around and in rows, spikes, one goal, an outside margin.
void drawLevelImage(Texture& image) {
  const Color floor{1, 1, 1, 1}, wall{140 / 255.0f, 140 / 255.0f, 140 / 255.0f, 1}, goal{0, 1, 0, 1},
      spikes{1, 0, 0, 1}, outside{0, 0, 0, 0};
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < kSize; ++y) {
      Color c = floor;
      if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1)
        c = outside;
      else if (x == 1 || y == 1 || x == kSize - 2 || y == kSize - 2)
        c = wall;
      else if (y % 6 == 0 && x % 9 != 0)
        c = wall;
      else if ((x * 7 + y * 3) % 23 == 0)
        c = spikes;
      image.setPixel(x, y, c);
    }
  image.setPixel(kSize / 2, kSize - 4, goal);
}

std::vector<uint8_t> levelPng() {
  const fs::path file =
      fs::temp_directory_path() / ("barnslide-level-bench-" + std::to_string(getpid()) + ".png");
  Texture image(kSize, kSize);
  drawLevelImage(image);
  image.savePng(file.string());
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ignored;
  fs::remove(file, ignored);
  return bytes;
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
