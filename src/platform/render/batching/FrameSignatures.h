#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/FrameScene.h"
#include "platform/render/batching/ViewLighting.h"

namespace barn {

// Fingerprints of what the renderer's kept images depend on: when one changes, the image is
// drawn again. Floats are hashed by their bits, so any change at all counts.
uint64_t mixHash(uint64_t hash, uint64_t value);
uint64_t mixFloats(uint64_t hash, const float* values, size_t count);

// The static casters' shadow map: which static objects throw shadows, with what geometry,
// where.
uint64_t staticCasterSignature(const std::vector<DrawItem>& items);
// The kept view, besides the camera and the light: every static opaque object and its look.
uint64_t staticViewSignature(const std::vector<DrawItem>& items);
// The kept view as a whole: the static objects, the lighting, the background, the camera's and
// the light's matrices and the static shadow map it was drawn with.
uint64_t keptViewSignature(const std::vector<DrawItem>& items, const ViewLighting& lighting, Color background,
                           const Matrix4& viewProjection, const Matrix4& lightViewProjection,
                           uint64_t staticCasters);

}  // namespace barn
