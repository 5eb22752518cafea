#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Matrix4.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"

namespace barn {

class Texture;
class GpuRenderer;
class Overlay2D;

// Where drawn frames go: a window's back buffer or an offscreen image.
struct RenderTarget {
  unsigned framebuffer = 0;  // 0: the window's own
  int width = 0;
  int height = 0;
};

// A GL context with somewhere to draw. The window and the headless context implement it.
class RenderOutput {
 public:
  virtual ~RenderOutput() = default;
  // Makes the context current and says where this frame goes; false when nothing can be
  // drawn now (a minimised window).
  virtual bool beginFrame(RenderTarget& target) = 0;
  // Makes the context current (to release GL objects).
  virtual void makeCurrent() = 0;
};

struct RenderSettings {
  int shadowMapSize = 1024;
  // Multisampling of the 3D view; 1 turns it off, 0 chooses: 4 on graphics hardware, off on a
  // software rasteriser (where it would cost four times the frame).
  int samples = 0;
  // On a software rasteriser, keep the image of the static objects between frames and draw
  // only what moves (and the shadows it throws) over a copy of it. Off: every frame in full.
  bool keepStaticView = true;
};

// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int shadowCasters = 0;
  int overlayQuads = 0;
  uint64_t framesDrawn = 0;
};

// One mesh to draw this frame, as the scene gives it.
struct DrawItem {
  const Mesh* mesh = nullptr;
  Matrix4 world;
  Color color;
  Color emission;
  const Texture* texture = nullptr;
  bool transparent = false;
  bool unlit = false;
  bool castShadows = true;
  bool receiveShadows = true;
  bool isStatic = false;  // the object is marked static: its shadow is kept between frames
  float smoothness = 0;
  Vector3 boundsMin, boundsMax;  // world-space box
};

// Everything the renderer draws this frame, read from the loaded scenes.
struct FrameScene {
  std::vector<DrawItem> items;
  const Light* light = nullptr;
  std::vector<const Camera*> cameras;  // enabled, in drawing order
  std::vector<const TrailRenderer*> trails;
  std::vector<const ParticleSystem*> particles;
  std::vector<std::pair<const LineRenderer*, Matrix4>> lines;
  bool hasBounds = false;
  Vector3 boundsMin, boundsMax;  // of every item
};

// The renderer: draws the active and the persistent scene, then the interface overlay, into
// its output. Reads the scenes only. Without an output (headless runs) it still advances
// trails and particles, so the game behaves the same.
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

  void collect(FrameScene& out) const;
  const RenderStats& stats() const { return stats_; }
  RenderSettings& settings() { return settings_; }

 private:
  bool draw(bool overlayOnly, std::string* error);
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
