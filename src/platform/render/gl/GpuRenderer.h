#pragma once

// The OpenGL ES 3.0 side of the renderer (a subset WebGL 2 also has). It draws the values a
// FrameScene holds and never reads a component or a scene object.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/FrameScene.h"
#include "platform/render/OverlayQuad.h"
#include "platform/render/RenderOutput.h"
#include "platform/render/RenderSettings.h"

namespace barn {

class Texture;

// Made and used only while its context is current. Identical mesh + material draws are
// instanced; a directional light's shadow map is filtered for soft edges.
class GpuRenderer {
 public:
  // Null with a reason when the context lacks what the renderer needs.
  static std::unique_ptr<GpuRenderer> create(std::string* error);
  ~GpuRenderer();

  // `hidden`: an opaque interface covers the whole view this frame (see WarmUpGate).
  void drawScene(const FrameScene& scene, const RenderTarget& target, const RenderSettings& settings,
                 RenderStats& stats, bool hidden = false);
  void drawOverlay(const std::vector<OverlayQuad>& quads, const RenderTarget& target, RenderStats& stats);
  // The target's pixels, bottom row first; null with a reason on failure.
  std::unique_ptr<Texture> readPixels(const RenderTarget& target, std::string* error);
  // Waits until everything drawn so far is finished.
  void finish();
  // Frees GL copies of meshes and textures that no longer exist.
  void collectGarbage();
  // What the renderer changed in how it draws since the last call (for the log), or empty.
  std::string takeNotice();
  // The shader programs that would not build since the last call (their draws leave nothing),
  // or empty.
  std::string takeFailure();

  struct State;

 private:
  GpuRenderer();
  std::unique_ptr<State> state_;
};

}  // namespace barn
