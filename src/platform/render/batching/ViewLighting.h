#pragma once

#include <optional>

#include "platform/render/FrameScene.h"

namespace barn {

// How lit surfaces look up the shadow map: the lit shader is compiled once for each.
enum class LitShadow { None = 0, Hard = 1, Soft = 2 };
inline constexpr int kLitShadowVariants = 3;

// The lit shader's view-wide values, worked out from the light and the camera.
struct ViewLighting {
  LitShadow shadow = LitShadow::None;
  // Without a light, surfaces show their own colours: a white fill and no sun.
  Vector3 towardsLight{0, 1, 0};
  Vector3 lightColor{0, 0, 0};
  Vector3 sky{2, 2, 2}, ground{2, 2, 2};
  Vector3 toEye;
  float shadowStrength = 0;  // 0 without shadows
  float texelWorld = 0;      // world units one shadow-map texel spans
  float shadowStep = 0;      // soft-shadow filter spacing, in shadow-map coordinates
};

// `shadows`: a shadow map spanning `shadowSpan` world units in `shadowSize` texels is sampled.
ViewLighting viewLighting(const std::optional<FrameLight>& light, bool shadows, float shadowSpan,
                          int shadowSize, const FrameCamera& camera);

}  // namespace barn
