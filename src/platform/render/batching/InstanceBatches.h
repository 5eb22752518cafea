#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/FrameScene.h"

namespace barn {

// One instance as the lit and depth shaders read it (the attribute table in
// gl/VertexAttributes.h says where each part goes).
struct InstanceData {
  float model[16];
  float color[4];
  float emission[4];  // rgb: glow; a: 1 when the surface takes shadows
};

// A run of instances drawn with one call: they share the mesh, the texture and every setting
// a draw call makes.
struct DrawGroup {
  const Mesh* mesh;
  const Texture* texture;
  bool unlit;
  bool mirrored;
  bool castShadows;
  bool transparent;
  bool isStatic;
  float smoothness;
  int first;      // index of the first instance
  int count;      // instances
  float nearest;  // depth of the instance nearest the camera
};

void fillInstance(InstanceData& instance, const DrawItem& item);
// A mirroring scale turns the winding of the mesh's triangles around.
bool isMirrored(const DrawItem& item);

// The frame's items as instanced draws. Opaque items come first, batched by what they share and
// nearest first within a batch (what lies behind then fails the depth test before it is
// shaded); the opaque batches follow the order of their nearest instance, so walls and props
// standing up towards the camera go before the floor they hide. Transparent items follow,
// farthest first, each batched only with its neighbours in that order.
class InstanceBatches {
 public:
  void build(const std::vector<DrawItem>& items, Vector3 eye, Vector3 forward);

  // In drawing order; each group names a run of them.
  const std::vector<InstanceData>& instances() const { return instances_; }
  const std::vector<DrawGroup>& groups() const { return groups_; }

 private:
  std::vector<InstanceData> instances_;
  std::vector<DrawGroup> groups_;
  std::vector<uint32_t> order_;
  std::vector<float> depths_;
};

// Whether a group throws shadows into the shadow map.
inline bool castsIntoShadowMap(const DrawGroup& group) {
  return group.castShadows && !group.transparent;
}

}  // namespace barn
