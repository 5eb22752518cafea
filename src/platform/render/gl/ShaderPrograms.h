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

// Every shader program the renderer draws with, compiled and linked once per context.
class ShaderPrograms {
 public:
  ShaderPrograms() = default;
  ShaderPrograms(const ShaderPrograms&) = delete;
  ShaderPrograms& operator=(const ShaderPrograms&) = delete;
  // Deletes the programs (their context must be current).
  ~ShaderPrograms();

  // False with the compiler's or linker's message.
  bool build(std::string* error);

  const LitProgram& lit(bool textured, LitShadow shadow) const {
    return lit_[textured ? 1 : 0][static_cast<int>(shadow)];
  }

  GLuint depth = 0, sprite = 0, overlay = 0;
  GLint depthViewProjection = -1;
  GLint spriteViewProjection = -1, spriteTexture = -1, spriteShape = -1;
  GLint overlayScreen = -1, overlayTexture = -1;

 private:
  LitProgram lit_[2][kLitShadowVariants];
};

}  // namespace barn
