#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "platform/render/batching/ViewLighting.h"

namespace barn {

// One variant of the lit shader with its uniforms' locations.
struct LitProgram {
  GLuint id = 0;
  GLint viewProjection = -1, lightViewProjection = -1, texture = -1, shadowMap = -1, lightDirection = -1,
        lightColor = -1, skyColor = -1, groundColor = -1, viewDirection = -1, shadowStrength = -1,
        shadowStep = -1, shadowBias = -1, unlit = -1, smoothness = -1;
};

struct DepthProgram {
  GLuint id = 0;
  GLint viewProjection = -1;
};

struct SpriteProgram {
  GLuint id = 0;
  GLint viewProjection = -1, texture = -1, shape = -1;
};

struct OverlayProgram {
  GLuint id = 0;
  GLint screen = -1, texture = -1, coverage = -1;
};

// Every shader program the renderer draws with, each compiled and linked the first time a frame
// needs it: a software rasteriser spends tens of milliseconds and megabytes on each, and a
// scene with only an interface (the logo, the menus' overlays) needs one or two of the nine.
class ShaderPrograms {
 public:
  ShaderPrograms() = default;
  ShaderPrograms(const ShaderPrograms&) = delete;
  ShaderPrograms& operator=(const ShaderPrograms&) = delete;
  // Deletes the programs (their context must be current).
  ~ShaderPrograms();

  // Builds the interface's program, which every frame with an overlay draws with, so that a
  // context that cannot run the shaders is found at once. False with the compiler's or
  // linker's message.
  bool build(std::string* error);

  // The program, built now if this is its first use. One that does not build has id 0 (draws
  // with it leave nothing) and its message waits in takeFailure().
  const LitProgram& lit(bool textured, LitShadow shadow);
  const DepthProgram& depth();
  const SpriteProgram& sprite();
  const OverlayProgram& overlay() const { return overlay_; }

  // The messages of the programs that failed to build since the last call, or empty.
  std::string takeFailure();

 private:
  void noteFailure(const std::string& error);

  LitProgram lit_[2][kLitShadowVariants];
  bool litTried_[2][kLitShadowVariants] = {};
  DepthProgram depth_;
  SpriteProgram sprite_;
  OverlayProgram overlay_;
  bool depthTried_ = false, spriteTried_ = false;
  std::string failure_;
};

}  // namespace barn
