/*
 * Condenses the static part of a frame into 64-bit numbers, so that a stored result can be
 * recognised as still valid by comparing signatures. One signature covers what static shadow
 * casters contribute, another how static objects look, and the last adds camera, lighting and
 * background to the second and mixes in the first. Each value is folded into the running hash, so
 * the order of the items counts as well.
 */
#include "platform/render/batching/FrameSignatures.h"

#include <cstring>
#include <iterator>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace barn {

uint64_t mixHash(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
  return hash * 0xff51afd7ed558ccdull;
}

uint64_t mixFloats(uint64_t hash, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    // Hashes the exact bits, so even 0.0 and -0.0 count as different.
    std::memcpy(&bits, values + i, 4);
    hash = mixHash(hash, bits);
  }
  return hash;
}

uint64_t staticCasterSignature(const std::vector<DrawItem>& items) {
  uint64_t h = 0x84222325cbf29ce4ull;
  for (const DrawItem& d : items) {
    if (!d.isStatic || !d.castShadows || d.transparent) continue;
    h = mixHash(h, reinterpret_cast<uintptr_t>(d.mesh));
    // The address alone would miss a mesh edited in place. Items must have a mesh, as it is read
    // without a check.
    h = mixHash(h, d.mesh->version());
    const float* m = d.world.m;
    // Two floats fill one 64-bit value, so the 16 matrix entries take 8 mixing steps.
    for (int i = 0; i < 16; i += 2) {
      uint32_t a, b;
      std::memcpy(&a, m + i, 4);
      std::memcpy(&b, m + i + 1, 4);
      h = mixHash(h, (uint64_t{a} << 32) | b);
    }
  }
  return h;
}

uint64_t staticViewSignature(const std::vector<DrawItem>& items) {
  uint64_t h = 0x6c62272e07bb0142ull;
  for (const DrawItem& d : items) {
    if (!d.isStatic || d.transparent) continue;
    h = mixHash(h, reinterpret_cast<uintptr_t>(d.mesh));
    h = mixHash(h, d.mesh->version());
    h = mixHash(h, reinterpret_cast<uintptr_t>(d.texture));
    // Without a texture both the address and the version go in as 0.
    h = mixHash(h, d.texture ? d.texture->version() : 0);
    // One bit per flag keeps combinations apart: unlit and receiving shadows gives 1 + 4 = 5.
    h = mixHash(h, (d.unlit ? 1u : 0u) | (d.castShadows ? 2u : 0u) | (d.receiveShadows ? 4u : 0u));
    h = mixFloats(h, d.world.m, 16);
    const float looks[9] = {d.color.r,    d.color.g,    d.color.b,    d.color.a,   d.emission.r,
                            d.emission.g, d.emission.b, d.smoothness, d.emission.a};
    h = mixFloats(h, looks, 9);
  }
  return h;
}

uint64_t keptViewSignature(const std::vector<DrawItem>& items, const ViewLighting& l, Color background,
                           const Matrix4& viewProjection, const Matrix4& lightViewProjection,
                           uint64_t staticCasters) {
  uint64_t h = staticViewSignature(items);
  // Anything that alters the static image must be included here or below; a value left out could
  // change without changing the signature.
  const float view[] = {l.towardsLight.x, l.towardsLight.y, l.towardsLight.z, l.lightColor.x, l.lightColor.y,
                        l.lightColor.z,   l.sky.x,          l.sky.y,          l.sky.z,        l.ground.x,
                        l.ground.y,       l.ground.z,       l.toEye.x,        l.toEye.y,      l.toEye.z,
                        l.shadowStrength, l.shadowStep,     background.r,     background.g,   background.b};
  h = mixFloats(h, view, std::size(view));
  h = mixFloats(h, viewProjection.m, 16);
  h = mixFloats(h, lightViewProjection.m, 16);
  h = mixHash(h, static_cast<uint64_t>(l.shadow));
  return mixHash(h, staticCasters);
}

}  // namespace barn
