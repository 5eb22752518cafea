/*
 * Generates primitive shapes as vertices and triangle indices, and assembles larger meshes from
 * JSON part lists. The shape builders lay out vertices with outward normals and don't care about
 * winding; finish then turns the triangles to match the normals and hands both lists to Mesh::set.
 * fromJson checks the members, builds or loads each part and merges it with append, which places,
 * tints and renumbers the part's geometry. set and append keep vertices, indices, bounds and
 * version in step, so geometry should change only through them.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

namespace barn {

namespace {

constexpr float kPi = 3.14159265358979f;

// Makes every triangle wind the same way: (b - a) x (c - a) points out of the surface,
// along the vertices' normals. The renderer relies on this for culling.
void orientTriangles(const std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const MeshVertex& a = vertices[indices[i]];
    const MeshVertex& b = vertices[indices[i + 1]];
    const MeshVertex& c = vertices[indices[i + 2]];
    // Only the sign of the dot product matters, so neither the cross product nor the summed
    // normals need normalizing. A triangle without area gives 0 and keeps its order.
    Vector3 n = Vector3::cross(b.position - a.position, c.position - a.position);
    Vector3 average = a.normal + b.normal + c.normal;
    if (Vector3::dot(n, average) < 0) std::swap(indices[i + 1], indices[i + 2]);
  }
}

// Turns the triangles before the vectors are moved into the mesh. orientTriangles looks vertices
// up by index before set checks the range, so callers must pass indices that are already valid.
std::unique_ptr<Mesh> finish(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
  orientTriangles(vertices, indices);
  auto mesh = std::make_unique<Mesh>();
  mesh->set(std::move(vertices), std::move(indices));
  return mesh;
}

// Adds a grid of (columns x rows) vertices as quads.
void addGridIndices(std::vector<uint32_t>& indices, uint32_t first, int columns, int rows) {
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      // Row by row numbering: with first 10 and 3 columns, the quad at r 0, c 1 has corners 11,
      // 12, 14 and 15 and becomes triangles 11, 12, 15 and 11, 15, 14.
      uint32_t i0 = first + static_cast<uint32_t>(r * columns + c);
      uint32_t i1 = i0 + 1;
      uint32_t i2 = i0 + static_cast<uint32_t>(columns);
      uint32_t i3 = i2 + 1;
      indices.insert(indices.end(), {i0, i1, i3, i0, i3, i2});
    }
}

float component(Vector3 v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
void setComponent(Vector3& v, int axis, float value) {
  (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
}

// Sample positions along one axis of a rounded box: the flat middle has no inner samples,
// each rounded zone is sampled at even angles.
std::vector<float> roundedSamples(float half, float radius, int segments) {
  // The tangent spaces the samples so that they land at even angles once makeRoundedBox pushes
  // them onto the arc. With half 0.5, radius 0.15 and 3 segments, the upper zone is 0.35, 0.390,
  // 0.437, 0.5 (0, 15, 30 and 45 degrees) and the lower zone mirrors it, 8 samples in all. The
  // zone stops at 45 degrees because the neighbouring face covers the other half of the edge.
  float inner = half - radius;
  std::vector<float> samples;
  if (radius <= 0 || segments <= 0) return {-half, half};
  for (int i = segments; i >= 0; --i)
    samples.push_back(
        -(inner + radius * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(segments))));
  for (int i = 0; i <= segments; ++i)
    samples.push_back(inner +
                      radius * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(segments)));
  return samples;
}

// Lays a grid on each of the six faces of the full box, then moves each grid point to `radius`
// away from its nearest point in a smaller inner box. Faces share no vertices, so each has its own
// texture coordinates and, at radius 0, its own flat normal. Sides must be above 0, since they
// divide the texture coordinates.
std::unique_ptr<Mesh> makeRoundedBox(Vector3 size, float radius, int segments) {
  Vector3 half = size * 0.5f;
  float maxRadius = std::min({half.x, half.y, half.z});
  // A radius above half the shortest side would make `inner` negative, and std::clamp below needs
  // its low limit not to exceed its high one. At exactly half the side of a cube the result is a
  // sphere.
  radius = std::clamp(radius, 0.0f, maxRadius);
  Vector3 inner = half - Vector3{radius, radius, radius};
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // The two axes that span the face, in cyclic order: for axis 1 (y), u runs along z and v
      // along x.
      int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      std::vector<float> us = roundedSamples(component(half, ua), radius, segments);
      std::vector<float> vs = roundedSamples(component(half, va), radius, segments);
      uint32_t first = static_cast<uint32_t>(vertices.size());
      for (float v : vs)
        for (float u : us) {
          Vector3 p;
          setComponent(p, axis, sign * component(half, axis));
          setComponent(p, ua, u);
          setComponent(p, va, v);
          Vector3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                    std::clamp(p.z, -inner.z, inner.z)};
          Vector3 n = (p - c).normalized();
          // At radius 0 the inner box is the whole box, so p equals c and their difference gives
          // no direction; the face's own axis is used instead.
          if (n.sqrLength() == 0) setComponent(n, axis, sign);
          MeshVertex vertex;
          // For a unit box with radius 0.15, the grid corner (0.5, 0.5, 0.5) has c at 0.35 on each
          // axis and moves in to about 0.437. A point over the flat middle has a normal along the
          // face axis and stays where it is.
          vertex.position = radius > 0 ? c + n * radius : p;
          vertex.normal = n;
          // Uses the grid position before rounding, so each face spans 0 to 1 right up to its
          // rounded border.
          vertex.uv = {u / component(size, ua) + 0.5f, v / component(size, va) + 0.5f};
          vertices.push_back(vertex);
        }
      addGridIndices(indices, first, static_cast<int>(us.size()), static_cast<int>(vs.size()));
    }
  return finish(std::move(vertices), std::move(indices));
}

// An upright solid of revolution: radius at the bottom and at the top.
std::unique_ptr<Mesh> makeRevolved(float bottomRadius, float topRadius, float height, int segments) {
  segments = std::max(segments, 3);
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  // The upward tilt of the side's normals. A cone with radius 0.5 and height 1 gives 0.5, and (1,
  // 0.5) is perpendicular to its side, which runs along (-0.5, 1). A cylinder gives 0. The lower
  // limit on the height avoids dividing by zero.
  float slope = (bottomRadius - topRadius) / std::max(height, 1e-6f);
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i <= segments; ++i) {
      // i runs up to and including `segments`, so the first vertex of the ring is repeated at the
      // end. The texture's u can then reach 1 there instead of jumping back to 0 within the last
      // quad.
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      float r = ring == 0 ? bottomRadius : topRadius;
      MeshVertex v;
      v.position = {ca * r, ring == 0 ? y0 : y1, sa * r};
      v.normal = Vector3{ca, slope, sa}.normalized();
      v.uv = {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(ring)};
      vertices.push_back(v);
    }
  addGridIndices(indices, 0, segments + 1, 2);
  for (int cap = 0; cap < 2; ++cap) {
    float r = cap == 0 ? bottomRadius : topRadius;
    // A cone's tip has no cap.
    if (r <= 0) continue;
    float y = cap == 0 ? y0 : y1;
    Vector3 n{0, cap == 0 ? -1.0f : 1.0f, 0};
    uint32_t centre = static_cast<uint32_t>(vertices.size());
    // Caps get vertices of their own, because those of the side carry sideways normals and would
    // shade the rim as if it were round.
    vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}, Color::white()});
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertices.push_back({{std::cos(a) * r, y, std::sin(a) * r},
                          n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)},
                          Color::white()});
    }
    // A fan around the centre. The last triangle ends on the repeated rim vertex, centre + 1 +
    // segments, so no index has to wrap.
    for (int i = 0; i < segments; ++i)
      indices.insert(indices.end(),
                     {centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i)});
  }
  return finish(std::move(vertices), std::move(indices));
}

// A new primitive also needs a name in the table below, its member names in parameters() and a
// case in primitive(). Without the member names, allowMembers would reject its parameters as
// unknown.
enum class Primitive { Box, RoundedBox, Cylinder, Cone, Sphere, Quad, Plane };

constexpr std::pair<const char*, Primitive> kPrimitiveNames[] = {
    {"box", Primitive::Box},    {"roundedBox", Primitive::RoundedBox}, {"cylinder", Primitive::Cylinder},
    {"cone", Primitive::Cone},  {"sphere", Primitive::Sphere},         {"quad", Primitive::Quad},
    {"plane", Primitive::Plane}};

// The members a part (or a one-primitive file) may have besides its primitive's parameters.
constexpr std::string_view kPartMembers[] = {"primitive", "mesh", "offset", "rotation", "scale", "color"};

// The arrays are static, so the returned span stays valid after the call.
std::span<const std::string_view> parameters(Primitive kind) {
  static constexpr std::string_view kSized[] = {"size"};
  static constexpr std::string_view kRounded[] = {"size", "radius", "segments"};
  static constexpr std::string_view kRevolved[] = {"radius", "height", "segments"};
  static constexpr std::string_view kSphere[] = {"radius", "segments"};
  switch (kind) {
    case Primitive::Box:
    case Primitive::Quad:
    case Primitive::Plane:
      return kSized;
    case Primitive::RoundedBox:
      return kRounded;
    case Primitive::Cylinder:
    case Primitive::Cone:
      return kRevolved;
    case Primitive::Sphere:
      return kSphere;
  }
  return {};
}

// Fails on a member that is neither one of `members` nor one of `params`.
void allowMembers(const JsonNode& part, std::span<const std::string_view> members,
                  std::span<const std::string_view> params) {
  // Fails on the offending member's own node, so the error points at it. The parameters depend on
  // the primitive: "height" is accepted on a cylinder but fails on a sphere.
  part.forEachMember([&](const std::string& key, const JsonNode& value) {
    auto named = [&](std::string_view name) { return key == name; };
    if (std::none_of(members.begin(), members.end(), named) &&
        std::none_of(params.begin(), params.end(), named))
      value.fail("unknown member");
  });
}

float positive(const JsonNode& part, std::string_view key, float fallback) {
  float value = part.numberOr(key, fallback);
  // Written as a negated comparison so that NaN fails too. The fallbacks passed in are positive,
  // so this is reached only when the file holds the member.
  if (!(value > 0)) part.member(key).fail("must be greater than 0");
  return value;
}

int segments(const JsonNode& part, int fallback, int minimum) {
  return static_cast<int>(part.integerOr("segments", fallback, minimum, 128));
}

std::unique_ptr<Mesh> primitive(const JsonNode& part, std::span<const std::string_view> members) {
  const Primitive kind = part.member("primitive").enumeration(JsonNames<Primitive>(kPrimitiveNames));
  allowMembers(part, members, parameters(kind));
  // The size is read inside the matching case, because "size" has three numbers for boxes but two
  // for quads and planes.
  auto size3 = [&] {
    Vector3 s = part.vector3Or("size", Vector3::one());
    if (!(s.x > 0 && s.y > 0 && s.z > 0)) part.member("size").fail("every side must be greater than 0");
    return s;
  };
  auto size2 = [&] {
    Vector2 s = part.vector2Or("size", {1, 1});
    if (!(s.x > 0 && s.y > 0)) part.member("size").fail("every side must be greater than 0");
    return s;
  };
  switch (kind) {
    case Primitive::Box:
      return Mesh::box(size3());
    case Primitive::RoundedBox: {
      Vector3 s = size3();
      float r = part.numberOr("radius", 0.15f);
      // Zero is allowed and gives sharp edges; a radius too large for the box is cut down in
      // makeRoundedBox.
      if (r < 0) part.member("radius").fail("must not be negative");
      return Mesh::roundedBox(s, r, segments(part, 3, 1));
    }
    case Primitive::Cylinder:
      return Mesh::cylinder(positive(part, "radius", 0.5f), positive(part, "height", 1),
                            segments(part, 24, 3));
    case Primitive::Cone:
      return Mesh::cone(positive(part, "radius", 0.5f), positive(part, "height", 1), segments(part, 24, 3));
    case Primitive::Sphere:
      return Mesh::sphere(positive(part, "radius", 0.5f), segments(part, 16, 3));
    case Primitive::Quad:
      return Mesh::quad(size2());
    case Primitive::Plane:
      return Mesh::plane(size2());
  }
  part.fail("unknown primitive");
}

}  // namespace

void Mesh::set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
  // Both checks come before any member changes, so a throw leaves the old geometry in place.
  if (indices.size() % 3 != 0) throw std::invalid_argument("a mesh needs whole triangles");
  for (uint32_t i : indices)
    if (i >= vertices.size()) throw std::invalid_argument("a mesh index is past the last vertex");
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // Starts from a real vertex rather than the origin, which may lie outside the mesh. An empty
  // mesh gets a default box.
  boundsMin_ = boundsMax_ = vertices_.empty() ? Vector3{} : vertices_[0].position;
  for (auto& v : vertices_) {
    boundsMin_ = {std::min(boundsMin_.x, v.position.x), std::min(boundsMin_.y, v.position.y),
                  std::min(boundsMin_.z, v.position.z)};
    boundsMax_ = {std::max(boundsMax_.x, v.position.x), std::max(boundsMax_.y, v.position.y),
                  std::max(boundsMax_.z, v.position.z)};
  }
  ++version_;
}

// Merges a copy of the other mesh's geometry, so later changes to `other` do not reach this one.
// The normal calculation expects `placement` to be built as translation * rotation * scale.
void Mesh::append(const Mesh& other, const Matrix4& placement, Color tint) {
  // The part is placed into vectors of its own first: `other` may be this mesh. Appending in
  // place keeps a mesh of many parts from copying what it already holds for every part.
  std::vector<MeshVertex> placed;
  placed.reserve(other.vertices_.size());
  // Normals follow the inverse transpose; for rotation * scale that is rotation / scale.
  Vector3 c0 = placement.column(0), c1 = placement.column(1), c2 = placement.column(2);
  // Each column is a rotated axis times its scale, so its squared length is the scale squared.
  // Dividing a normal by that and then transforming it, which multiplies by the scale once, leaves
  // rotation / scale. With scale (2, 1, 1), the direction (1, 1, 0) becomes (0.25, 1, 0) and then
  // (0.5, 1, 0) before normalizing.
  Vector3 s2{c0.sqrLength(), c1.sqrLength(), c2.sqrLength()};
  // A negative determinant, as from scale (-1, 1, 1), turns triangles inside out. Swapping two
  // indices below restores the winding that culling relies on.
  bool mirrored = Vector3::dot(Vector3::cross(c0, c1), c2) < 0;
  for (const MeshVertex& v : other.vertices_) {
    MeshVertex out = v;
    out.position = placement.transformPoint(v.position);
    Vector3 n{v.normal.x / std::max(s2.x, 1e-12f), v.normal.y / std::max(s2.y, 1e-12f),
              v.normal.z / std::max(s2.z, 1e-12f)};
    out.normal = placement.transformDirection(n).normalized();
    out.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
    placed.push_back(out);
  }
  // Must be taken before the new vertices go in: with 100 vertices already held, the part's index
  // 3 becomes 103.
  const auto base = static_cast<uint32_t>(vertices_.size());
  std::vector<uint32_t> triangles;
  triangles.reserve(other.indices_.size() - other.indices_.size() % 3);
  for (size_t i = 0; i + 2 < other.indices_.size(); i += 3) {
    uint32_t a = other.indices_[i] + base, b = other.indices_[i + 1] + base, c = other.indices_[i + 2] + base;
    if (mirrored) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
  }
  // The first geometry replaces the bounds of the empty mesh; merging with them would stretch the
  // box to a point that belongs to no vertex.
  if (vertices_.empty() && !placed.empty()) boundsMin_ = boundsMax_ = placed.front().position;
  for (const MeshVertex& v : placed) {
    boundsMin_ = {std::min(boundsMin_.x, v.position.x), std::min(boundsMin_.y, v.position.y),
                  std::min(boundsMin_.z, v.position.z)};
    boundsMax_ = {std::max(boundsMax_.x, v.position.x), std::max(boundsMax_.y, v.position.y),
                  std::max(boundsMax_.z, v.position.z)};
  }
  vertices_.insert(vertices_.end(), placed.begin(), placed.end());
  indices_.insert(indices_.end(), triangles.begin(), triangles.end());
  ++version_;
}

// Without rounding each face is a single quad: 24 vertices and 12 triangles.
std::unique_ptr<Mesh> Mesh::box(Vector3 size) {
  return makeRoundedBox(size, 0, 0);
}

std::unique_ptr<Mesh> Mesh::roundedBox(Vector3 size, float radius, int segments) {
  // At least one segment is needed: with 0, only the face corners would be sampled, and the
  // rounding would pull them inward and shrink the whole box.
  return makeRoundedBox(size, radius, std::max(segments, 1));
}

std::unique_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
  return makeRevolved(radius, radius, height, segments);
}

std::unique_ptr<Mesh> Mesh::cone(float radius, float height, int segments) {
  return makeRevolved(radius, 0, height, segments);
}

std::unique_ptr<Mesh> Mesh::sphere(float radius, int segments) {
  // `segments` counts the steps from pole to pole. Twice as many around gives equal angles both
  // ways: 16 segments make steps of 11.25 degrees.
  int rings = std::max(segments, 3), sectors = 2 * rings;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= sectors; ++s) {
      float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(sectors);
      Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
      vertices.push_back({n * radius,
                          n,
                          {static_cast<float>(s) / static_cast<float>(sectors),
                           static_cast<float>(r) / static_cast<float>(rings)},
                          Color::white()});
    }
  }
  addGridIndices(indices, 0, sectors + 1, rings + 1);
  // Drop the degenerate triangles at the poles.
  std::vector<uint32_t> kept;
  // At a pole a whole row of vertices shares one point, so one triangle of each quad there has no
  // area. The test uses a small limit instead of 0 because the sine of kPi does not come out as
  // exactly 0. The default 16 segments go from 1024 triangles to 960.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector3 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
            c = vertices[indices[i + 2]].position;
    if (Vector3::cross(b - a, c - a).sqrLength() > 1e-14f)
      kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  return finish(std::move(vertices), std::move(kept));
}

std::unique_ptr<Mesh> Mesh::quad(Vector2 size) {
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  Vector3 n{0, 0, -1};
  // The listed order faces +z, against the normal, so finish turns the triangles to 0, 3, 1 and 0,
  // 2, 3.
  return finish({{{-hx, -hy, 0}, n, {0, 0}, Color::white()},
                 {{hx, -hy, 0}, n, {1, 0}, Color::white()},
                 {{-hx, hy, 0}, n, {0, 1}, Color::white()},
                 {{hx, hy, 0}, n, {1, 1}, Color::white()}},
                {0, 1, 3, 0, 3, 2});
}

std::unique_ptr<Mesh> Mesh::plane(Vector2 size) {
  // The second number of the size is the depth along z.
  float hx = size.x * 0.5f, hz = size.y * 0.5f;
  Vector3 n{0, 1, 0};
  return finish({{{-hx, 0, -hz}, n, {0, 0}, Color::white()},
                 {{hx, 0, -hz}, n, {1, 0}, Color::white()},
                 {{-hx, 0, hz}, n, {0, 1}, Color::white()},
                 {{hx, 0, hz}, n, {1, 1}, Color::white()}},
                {0, 1, 3, 0, 3, 2});
}

std::unique_ptr<Mesh> Mesh::fromJson(const nlohmann::json& json, const PartLoader& loadPart) {
  return fromJson(JsonNode(json, JsonOrigin{}), loadPart);
}

std::unique_ptr<Mesh> Mesh::fromJson(const JsonNode& json, const PartLoader& loadPart) {
  json.expectObject();
  bool hasPrimitive = json.has("primitive"), hasParts = json.has("parts");
  // Equal flags mean that both members are present or neither is; both cases fail.
  if (hasPrimitive == hasParts) json.fail("a mesh file needs either \"primitive\" or \"parts\"");
  // Placement and tint belong to parts only, so "offset" or "color" beside a file's own
  // "primitive" fails as unknown.
  static constexpr std::string_view kFileMembers[] = {"type", "primitive"};
  if (hasPrimitive) return primitive(json, kFileMembers);
  json.allowOnly({"type", "parts"});
  const JsonNode parts = json.member("parts");
  parts.expectNonEmptyArray();
  auto mesh = std::make_unique<Mesh>();
  parts.forEachElement([&](size_t, const JsonNode& part) {
    part.expectObject();
    // Scale applies first, then rotation, then offset: with scale 2 and offset [0, 0.35, 0], the
    // point (0, 1, 0) ends at y 2.35.
    Matrix4 placement =
        Matrix4::trs(part.vector3Or("offset", {}), Quaternion::euler(part.vector3Or("rotation", {})),
                     part.vector3Or("scale", Vector3::one()));
    Color tint = part.colorOr("color", Color::white());
    if (std::optional<JsonNode> file = part.find("mesh")) {
      if (part.has("primitive")) part.fail("a part has either \"primitive\" or \"mesh\", not both");
      allowMembers(part, kPartMembers, {});
      const std::string& path = file->string();
      // Calling an empty std::function would throw std::bad_function_call, which names no member
      // of the file.
      if (!loadPart) file->fail("parts naming other mesh files are not allowed here");
      const Mesh* loaded = nullptr;
      try {
        loaded = &loadPart(path);
      } catch (const ContentError& error) {
        // Raises the error again at this "mesh" member, so the message also tells which part asked
        // for the file. The append below relies on this not returning, as `loaded` would still be
        // null.
        file->fail(error.what());
      }
      mesh->append(*loaded, placement, tint);
    } else if (part.has("primitive")) {
      // The temporary primitive lives until the end of this statement, long enough for append to
      // copy from it.
      mesh->append(*primitive(part, kPartMembers), placement, tint);
    } else {
      part.fail("a part needs \"primitive\" or \"mesh\"");
    }
  });
  // Appending grew the vectors by doubling; the mesh keeps only what it holds.
  mesh->vertices_.shrink_to_fit();
  mesh->indices_.shrink_to_fit();
  return mesh;
}

}  // namespace barn
