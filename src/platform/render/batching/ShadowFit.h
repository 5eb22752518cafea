#pragma once

#include "platform/render/FrameScene.h"

namespace barn {

// The light's view and projection for the shadow map: across the light, the part of the scene
// box an orthographic camera sees (the whole box for other cameras); along it, every caster
// that can throw a shadow into that part. `span` receives the wider side of the box in world
// units (what the map's texels divide). Needs a scene with bounds.
Matrix4 fitShadow(const FrameScene& scene, const FrameCamera* camera, float aspect, Quaternion lightRotation,
                  float* span);

}  // namespace barn
