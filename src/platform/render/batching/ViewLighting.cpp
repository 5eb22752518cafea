/*
 * Works out the lit shader's view-wide values from the light, the shadow map's span and size, and
 * the camera; without a light, the defaults in ViewLighting stand.
 */
#include "platform/render/batching/ViewLighting.h"

#include <algorithm>
#include <cassert>

namespace barn {

ViewLighting viewLighting(const std::optional<FrameLight>& light, bool shadows, float shadowSpan,
                          int shadowSize, const FrameCamera& camera) {
  assert(!shadows || light);
  assert(shadowSpan > 0 && shadowSize > 0);
  ViewLighting v;
  v.shadow = !shadows                             ? LitShadow::None
             : light->shadows == ShadowMode::Soft ? LitShadow::Soft
                                                  : LitShadow::Hard;
  v.toEye = -camera.forward;
  // Soft shadows: four filtered taps whose spread gives a penumbra of about a tenth of a unit.
  v.texelWorld = shadowSpan / static_cast<float>(shadowSize);
  // The spread in texels, held between 1 and 2.5, then turned into map coordinates. A span of 40
  // units over 2048 texels gives about 0.0195 units per texel, so 0.035 units are about 1.8
  // texels.
  v.shadowStep = std::clamp(0.035f / v.texelWorld, 1.0f, 2.5f) / static_cast<float>(shadowSize);
  if (light) {
    v.towardsLight = -light->direction;
    float k = light->intensity;
    v.lightColor = {light->color.r * k, light->color.g * k, light->color.b * k};
    v.sky = {light->ambientSky.r, light->ambientSky.g, light->ambientSky.b};
    v.ground = {light->ambientGround.r, light->ambientGround.g, light->ambientGround.b};
  }
  // The light is read only when there are shadows, which the first assert ties to having a light.
  v.shadowStrength = shadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
  return v;
}

}  // namespace barn
