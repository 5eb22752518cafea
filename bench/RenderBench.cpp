// Frames per second of a level-sized scene drawn offscreen at 540 x 960: 20 x 32 cells (about
// 700 objects), a light with soft shadows, a trail, particles and a HUD's worth of overlay
// quads. On Mesa's llvmpipe, LP_NUM_THREADS sets how many cores rasterise.
//
// shadows: 1 soft shadows, 0 none. kept: 1 the renderer keeps the static objects' image between
// frames (the camera stands still over a level); 0 every frame is drawn in full, as when the
// camera or the light moves.
#include <benchmark/benchmark.h>

#include "RenderBenchScene.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/batching/FrameSignatures.h"
#include "platform/render/batching/InstanceBatches.h"
#include "platform/render/batching/ShadowPatches.h"
#include "platform/render/batching/SpriteBatches.h"
#include "platform/window/Window.h"

namespace barn::bench {
namespace {

void BM_RenderLevelFrame(benchmark::State& state) {
  Log::global().setEcho(false);
  Engine engine;
  Overlay2D& overlay = engine.addSystem<Overlay2D>();
  RenderSystem& renderer = engine.addSystem<RenderSystem>(engine);
  renderer.settings().keepStaticView = state.range(1) != 0;
  std::string error;
  if (!enableOffscreenRendering(engine, &error)) {
    state.SkipWithError(("no GL for offscreen rendering: " + error).c_str());
    return;
  }
  auto scene = std::make_unique<Scene>(engine, "Level");
  LevelAssets assets;
  LevelScene level = buildLevelScene(*scene, assets, BARNSLIDE_CONTENT_DIR);
  if (state.range(0) == 0) level.light->shadows = ShadowMode::None;
  engine.setActiveScene(std::move(scene));
  Texture panel(8, 8);
  panel.fill({1, 1, 1, 1});
  float z = 4;
  for (auto _ : state) {
    // The pig slides up and down the level; the HUD draws a bar, buttons and a few labels.
    z = z > 26 ? 4 : z + 0.2f;
    level.player->transform().setPosition({10, 0, z});
    for (int i = 0; i < 24; ++i) {
      OverlayQuad q;
      q.rect = {static_cast<float>(10 + (i % 6) * 85), static_cast<float>(880 - (i / 6) * 30), 70, 24};
      q.color = {1, 0.9f, 0.7f, 0.9f};
      q.texture = i % 2 ? &panel : nullptr;
      overlay.add(q);
    }
    engine.frame(1.0f / 60.0f);
    // Wait for the frame to be finished, as presenting it would.
    renderer.finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = level.objects;
  state.counters["drawCalls"] = renderer.stats().drawCalls;
}
BENCHMARK(BM_RenderLevelFrame)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->ArgNames({"shadows", "kept"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The part of a frame that needs no GL: copying the level's values out of the scene, the
// fingerprints of the kept images, the instanced batches, the shadow patches of the moving pig
// and the sprites. It runs on the main thread before the GL calls of every frame.
void BM_PrepareLevelFrame(benchmark::State& state) {
  Log::global().setEcho(false);
  Engine engine;
  RenderSystem& renderer = engine.addSystem<RenderSystem>(engine);
  auto scene = std::make_unique<Scene>(engine, "Level");
  LevelAssets assets;
  LevelScene level = buildLevelScene(*scene, assets, BARNSLIDE_CONTENT_DIR);
  engine.setActiveScene(std::move(scene));
  engine.frame(1.0f / 60.0f);
  FrameScene frame;
  InstanceBatches batches;
  ShadowPatches patches;
  SpriteBatches sprites;
  float z = 4;
  uint64_t signatures = 0;
  for (auto _ : state) {
    z = z > 26 ? 4 : z + 0.2f;
    level.player->transform().setPosition({10, 0, z});
    renderer.collect(frame);
    const FrameCamera& camera = frame.cameras.front();
    signatures ^= staticCasterSignature(frame.items) ^ staticViewSignature(frame.items);
    batches.build(frame.items, camera.position, camera.forward);
    Matrix4 viewProjection = camera.projection.matrix(540.0f / 960.0f) * camera.view;
    patches.build(frame.items, frame.boundsMin.y, viewProjection, frame.light->direction, 540, 960, 0.2f);
    sprites.build(frame, camera);
    benchmark::DoNotOptimize(signatures);
  }
  state.counters["objects"] = level.objects;
  state.counters["groups"] = static_cast<double>(batches.groups().size());
}
BENCHMARK(BM_PrepareLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn::bench
