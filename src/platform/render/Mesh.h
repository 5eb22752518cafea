#pragma once

// Meshes: triangle lists the renderer draws, either generated primitives or models composed
// in content from primitives.
//
// A mesh file is JSON with "type": "Mesh" and either one primitive or a list of parts:
//
//   { "type": "Mesh", "primitive": "roundedBox", "size": [1, 1, 1], "radius": 0.15 }
//
//   { "type": "Mesh",
//     "parts": [
//       { "primitive": "roundedBox", "size": [0.8, 0.6, 1.0], "radius": 0.25,
//         "offset": [0, 0.35, 0], "color": "#f7b8c4" },
//       { "primitive": "sphere", "radius": 0.08, "offset": [0.2, 0.6, 0.5], "color": "#3a2a2a" },
//       { "mesh": "meshes/Ear.json", "offset": [0.25, 0.7, 0.2], "rotation": [0, 0, 30],
//         "scale": [1, 1, 0.5] }
//     ] }
//
// Primitives and their parameters (lengths in world units, defaults in brackets):
//   box         size [1,1,1]                    a cube centred on the origin
//   roundedBox  size [1,1,1], radius [0.15], segments [3]   a box with rounded edges and corners
//   cylinder    radius [0.5], height [1], segments [24]     upright along y, centred
//   cone        radius [0.5], height [1], segments [24]     upright, base at -height/2
//   sphere      radius [0.5], segments [16]
//   quad        size [1,1]                      in the x,y plane, facing -z (towards a camera
//                                               looking along +z)
//   plane       size [1,1]                      in the x,z plane, facing up (+y)
// A part may instead name another mesh file ("mesh"). Every part takes "offset" [0,0,0],
// "rotation" (Euler degrees) [0,0,0], "scale" [1,1,1] and "color" (vertex colour, multiplied
// by the material's colour) [white]. A part list may be nested one file inside another, not
// inside itself. Any other member (a parameter its primitive does not take) is an error.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Matrix4.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color;
};

class Mesh : public Asset {
 public:
  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Grows whenever the geometry changes, so the renderer uploads it again.
  uint64_t version() const { return version_; }
  Vector3 boundsMin() const { return boundsMin_; }
  Vector3 boundsMax() const { return boundsMax_; }
  size_t triangleCount() const { return indices_.size() / 3; }

  // Replaces the geometry. Indices must be below the vertex count (checked).
  void set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
  // Adds another mesh's triangles, placed by `placement` and tinted by `tint`.
  void append(const Mesh& other, const Matrix4& placement, Color tint = Color::white());

  // Generated primitives (see the top of this header).
  static std::unique_ptr<Mesh> box(Vector3 size = Vector3::one());
  static std::unique_ptr<Mesh> roundedBox(Vector3 size = Vector3::one(), float radius = 0.15f,
                                          int segments = 3);
  static std::unique_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
  static std::unique_ptr<Mesh> cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
  static std::unique_ptr<Mesh> sphere(float radius = 0.5f, int segments = 16);
  static std::unique_ptr<Mesh> quad(Vector2 size = {1, 1});
  static std::unique_ptr<Mesh> plane(Vector2 size = {1, 1});

  // Builds a mesh from a mesh file's JSON. `loadPart` loads a mesh named by a part's "mesh"
  // member (may be empty: then such parts are an error). Throws ContentError naming the
  // field of the bad member ("parts[2].radius"); a bare document names no file.
  using PartLoader = std::function<const Mesh&(const std::string& path)>;
  static std::unique_ptr<Mesh> fromJson(const JsonNode& json, const PartLoader& loadPart = {});
  static std::unique_ptr<Mesh> fromJson(const nlohmann::json& json, const PartLoader& loadPart = {});

 private:
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
  Vector3 boundsMin_, boundsMax_;
  uint64_t version_ = 1;
};

}  // namespace barn
