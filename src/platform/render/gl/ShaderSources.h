#pragma once

#include <string>

#include "platform/render/batching/ViewLighting.h"

namespace barn {

// The GLSL ES 3.00 sources of the renderer's shaders, complete with their attribute
// declarations (from gl/VertexAttributes.h) and the constants they share with the C++ side.
struct ShaderSource {
  std::string vertex;
  std::string fragment;
};

// Lit surfaces: `textured` multiplies in a texture per fragment; `shadow` says how the shadow
// map is sampled.
ShaderSource litShaderSource(bool textured, LitShadow shadow);
// Shadow casters: depth only.
ShaderSource depthShaderSource();
// Trails, lines and particles: unlit, blended, soft-edged.
ShaderSource spriteShaderSource();
// The interface: screen-pixel quads.
ShaderSource overlayShaderSource();

}  // namespace barn
