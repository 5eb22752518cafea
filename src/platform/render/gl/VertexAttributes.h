#pragma once

// Where each vertex attribute lives, in one table per vertex format: the shaders declare their
// inputs from these tables (layout(location = N)) and the vertex arrays are set up from them,
// so the two cannot disagree. Every attribute is a run of floats in its vertex.
#include <cstddef>
#include <iterator>
#include <span>
#include <type_traits>

#include "platform/render/Mesh.h"
#include "platform/render/batching/InstanceBatches.h"
#include "platform/render/batching/OverlayBatches.h"
#include "platform/render/batching/SpriteBatches.h"

namespace barn {

struct VertexAttribute {
  unsigned location;
  int floats;     // 1 to 4
  size_t offset;  // bytes into the vertex or instance
  const char* name;
};

// Per vertex of a mesh.
inline constexpr VertexAttribute kMeshAttributes[] = {
    {0, 3, offsetof(MeshVertex, position), "aPosition"},
    {1, 3, offsetof(MeshVertex, normal), "aNormal"},
    {2, 2, offsetof(MeshVertex, uv), "aUv"},
    {3, 4, offsetof(MeshVertex, color), "aColor"},
};
// Per instance of a mesh, after the mesh's own.
inline constexpr VertexAttribute kInstanceAttributes[] = {
    {4, 4, offsetof(InstanceData, model) + 0 * sizeof(float[4]), "iModel0"},
    {5, 4, offsetof(InstanceData, model) + 1 * sizeof(float[4]), "iModel1"},
    {6, 4, offsetof(InstanceData, model) + 2 * sizeof(float[4]), "iModel2"},
    {7, 4, offsetof(InstanceData, model) + 3 * sizeof(float[4]), "iModel3"},
    {8, 4, offsetof(InstanceData, color), "iColor"},
    {9, 4, offsetof(InstanceData, emission), "iEmission"},
};
inline constexpr VertexAttribute kSpriteAttributes[] = {
    {0, 3, offsetof(SpriteVertex, position), "aPosition"},
    {1, 2, offsetof(SpriteVertex, uv), "aUv"},
    {2, 4, offsetof(SpriteVertex, color), "aColor"},
};
inline constexpr VertexAttribute kOverlayAttributes[] = {
    {0, 2, offsetof(OverlayVertex, x), "aPosition"},
    {1, 2, offsetof(OverlayVertex, u), "aUv"},
    {2, 4, offsetof(OverlayVertex, color), "aColor"},
};

// The GL reads these structures as packed floats at the offsets above.
static_assert(sizeof(Vector2) == 2 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float) &&
              sizeof(Color) == 4 * sizeof(float));
static_assert(std::is_standard_layout_v<MeshVertex> && sizeof(MeshVertex) == 12 * sizeof(float));
static_assert(std::is_standard_layout_v<InstanceData> && sizeof(InstanceData) == 24 * sizeof(float));
static_assert(std::is_standard_layout_v<SpriteVertex> && sizeof(SpriteVertex) == 9 * sizeof(float));
static_assert(std::is_standard_layout_v<OverlayVertex> && sizeof(OverlayVertex) == 8 * sizeof(float));

// Whether a table's attributes lie inside a vertex of `stride` bytes, one after another
// without overlapping, at consecutive locations from `firstLocation`.
constexpr bool fitsTightly(std::span<const VertexAttribute> table, size_t stride, unsigned firstLocation) {
  size_t end = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const VertexAttribute& a = table[i];
    if (a.location != firstLocation + i || a.floats < 1 || a.floats > 4 || a.offset != end) return false;
    end = a.offset + static_cast<size_t>(a.floats) * sizeof(float);
  }
  return end == stride;
}
static_assert(fitsTightly(kMeshAttributes, sizeof(MeshVertex), 0));
static_assert(fitsTightly(kInstanceAttributes, sizeof(InstanceData),
                          static_cast<unsigned>(std::size(kMeshAttributes))));
static_assert(fitsTightly(kSpriteAttributes, sizeof(SpriteVertex), 0));
static_assert(fitsTightly(kOverlayAttributes, sizeof(OverlayVertex), 0));

// GL set-up for the bound vertex array and array buffer (a context must be current).
// Turns the attributes on; `perInstance` makes them advance once per instance.
void enableAttributes(std::span<const VertexAttribute> table, bool perInstance);
// Points the attributes at the bound buffer, whose vertices are `stride` bytes apart and start
// `base` bytes in.
void pointAttributes(std::span<const VertexAttribute> table, size_t stride, size_t base = 0);

}  // namespace barn
