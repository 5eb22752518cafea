/*
 * Boils the frame's draw items, lighting and matrices down to 64-bit numbers that can be compared
 * from frame to frame. mixFloats feeds raw float bits into mixHash, and the signature functions
 * chain both over the items they keep; keptViewSignature starts from staticViewSignature and mixes
 * the caster signature in last. Nothing is stored between calls, and the order of the items
 * counts: the same objects listed differently give another number.
 */
#include "platform/render/batching/FrameSignatures.h"

#include <cstring>
#include <iterator>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace barn {

// The running hash adds shifted copies of itself to the value before the multiply, which makes the
// result depend on the order values arrive in.
uint64_t mixHash(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
  return hash * 0xff51afd7ed558ccdull;
}

uint64_t mixFloats(uint64_t hash, const float* values, size_t count) {
  // Two values a step: each step waits for the one before, so fewer steps is what counts.
  size_t i = 0;
  for (; i + 1 < count; i += 2) {
    uint64_t bits;
    std::memcpy(&bits, values + i, 8);
    hash = mixHash(hash, bits);
  }
  // An odd count leaves one float, mixed as 32 bits widened with zeros: nine values make four
  // pairs and this one.
  if (i < count) {
    uint32_t bits;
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
    h = mixHash(h, d.mesh->version());
    h = mixFloats(h, d.world.m, 16);
  }
  return h;
}

uint64_t staticViewSignature(const std::vector<DrawItem>& items) {
  // Consecutive items go to four hashes of their own, which the processor works on side by
  // side; their mix at the end still depends on every item and its place.
  uint64_t lanes[4] = {0x6c62272e07bb0142ull, 0x8422b2e8f4e4a2d1ull, 0x2d358dccaa6c78a5ull,
                       0x14057b7ef767814full};
  size_t n = 0;
  for (const DrawItem& d : items) {
    if (!d.isStatic || d.transparent) continue;
    // n counts only the items kept, so the fifth of them returns to the first lane (4 & 3 = 0) and
    // skipped items shift nothing.
    uint64_t& h = lanes[n++ & 3];
    h = mixHash(h, reinterpret_cast<uintptr_t>(d.mesh));
    h = mixHash(h, d.mesh->version());
    h = mixHash(h, reinterpret_cast<uintptr_t>(d.texture));
    h = mixHash(h, d.texture ? d.texture->version() : 0);
    // One bit per flag, so no two combinations collide: a lit surface that casts and takes shadows
    // gives 2 + 4 = 6.
    h = mixHash(h, (d.unlit ? 1u : 0u) | (d.castShadows ? 2u : 0u) | (d.receiveShadows ? 4u : 0u));
    h = mixFloats(h, d.world.m, 16);
    const float looks[9] = {d.color.r,    d.color.g,    d.color.b,    d.color.a,   d.emission.r,
                            d.emission.g, d.emission.b, d.smoothness, d.emission.a};
    h = mixFloats(h, looks, 9);
  }
  return mixHash(mixHash(mixHash(lanes[0], lanes[1]), lanes[2]), lanes[3]);
}

uint64_t keptViewSignature(const std::vector<DrawItem>& items, const ViewLighting& l, Color background,
                           const Matrix4& viewProjection, const Matrix4& lightViewProjection,
                           uint64_t staticCasters) {
  uint64_t h = staticViewSignature(items);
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
