#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/FrameScene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderOutput.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Engine.h"

namespace barn {

class Texture;
class GpuRenderer;
class Overlay2D;

// The renderer: draws the active and the persistent scene, then the interface overlay, into
// its output. Reads the scenes only: each frame it copies what is to be drawn into a
// FrameScene and hands that to the GL backend. Without an output (headless runs) it still
// advances trails and particles, so the game behaves the same.
//
// Add it after the systems that fill the overlay; quads added after its render step are drawn
// at the end of the frame.
class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine, RenderSettings settings = {});
  ~RenderSystem() override;

  // Draws into `output` (not owned; nullptr detaches and frees GL objects while the old
  // output's context is current).
  void setOutput(RenderOutput* output);
  // Draws into an output the system keeps.
  void adoptOutput(std::unique_ptr<RenderOutput> output);
  RenderOutput* output() const { return output_; }

  void animate(float deltaTime) override;
  void render() override;
  void frameEnded() override;

  // Draws the scenes as they are now (outside the frame loop). False with a reason when there
  // is no output or GL fails.
  bool drawNow(std::string* error = nullptr);
  // The last drawn image, bottom row first; null with a reason when none was drawn.
  std::unique_ptr<Texture> readPixels(std::string* error = nullptr);
  // Waits until the last frame is completely drawn, as presenting it would (for measuring).
  void finish();
  uint64_t framesDrawn() const { return stats_.framesDrawn; }

  // Copies what the renderer needs from the loaded scenes into `out`.
  void collect(FrameScene& out) const;
  const RenderStats& stats() const { return stats_; }
  RenderSettings& settings() { return settings_; }

 private:
  bool draw(bool overlayOnly, std::string* error);
  // Enabled, on an active object, in the active or the persistent scene.
  bool inLoadedScene(const Component& component) const;
  void drawOverlayLeftovers();

  Engine& engine_;
  RenderSettings settings_;
  RenderOutput* output_ = nullptr;
  std::unique_ptr<RenderOutput> ownedOutput_;
  std::unique_ptr<GpuRenderer> gpu_;
  RenderTarget lastTarget_;
  RenderStats stats_;
  bool gpuFailed_ = false;
  mutable FrameScene scratch_;
};

}  // namespace barn
