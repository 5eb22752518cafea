/*
 * Builds meshes from the primitive functions, from JSON models and from raw vertices, and checks
 * their geometry on the CPU side: bounds, winding, normals, colours and index order. Two tables
 * drive the parameterised tests, one of shapes with their expected bounds and one of faulty models
 * with a piece of the error each must give. The last tests go through the asset store, reading the
 * game's content meshes and then broken files written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "platform/render/Mesh.h"

namespace barn {
namespace {

// One shape and the box it must fill exactly. The mesh is made by a function so that it is built
// inside the test, not while the table is set up.
struct PrimitiveCase {
  const char* name;
  std::function<std::unique_ptr<Mesh>()> make;
  Vector3 boundsMin, boundsMax;
  bool closed;  // a solid around its centre: every face must point away from it
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, FillsItsBoundsAndFacesOutwards) {
  const PrimitiveCase& c = GetParam();
  auto mesh = c.make();
  // Stops here on an empty mesh, because the face loop below would find nothing wrong with it.
  ASSERT_GT(mesh->triangleCount(), 0u);
  const float eps = 1e-4f;
  EXPECT_NEAR(mesh->boundsMin().x, c.boundsMin.x, eps);
  EXPECT_NEAR(mesh->boundsMin().y, c.boundsMin.y, eps);
  EXPECT_NEAR(mesh->boundsMin().z, c.boundsMin.z, eps);
  EXPECT_NEAR(mesh->boundsMax().x, c.boundsMax.x, eps);
  EXPECT_NEAR(mesh->boundsMax().y, c.boundsMax.y, eps);
  EXPECT_NEAR(mesh->boundsMax().z, c.boundsMax.z, eps);
  // The solids in the table are convex, so a line from the centre to any face leaves through its
  // outer side. For the open shapes the centre lies in the surface itself and tells nothing, hence
  // the closed flag.
  Vector3 centre = (c.boundsMin + c.boundsMax) * 0.5f;
  const auto& v = mesh->vertices();
  const auto& idx = mesh->indices();
  int inward = 0;
  for (size_t i = 0; i < idx.size(); i += 3) {
    Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, d = v[idx[i + 2]].position;
    // The cross product follows the order of the three indices, so its sign shows which way the
    // triangle is wound; its length does not matter here.
    Vector3 n = Vector3::cross(b - a, d - a);
    Vector3 toFace = (a + b + d) / 3.0f - centre;
    // The winding agrees with the stored normals, and for solids the normals point outwards.
    if (Vector3::dot(n, v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal) < 0)
      ++inward;
    else if (c.closed && Vector3::dot(n, toFace) < -1e-6f)
      ++inward;
  }
  // Faces are counted rather than reported one by one, so a shape that is inside out gives a
  // single failure with the number of bad triangles.
  EXPECT_EQ(inward, 0);
  for (const MeshVertex& vertex : v) EXPECT_NEAR(vertex.normal.length(), 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"Box",
                      [] {
                        // Sizes are whole side lengths around the origin: 2 along x reaches from
                        // -1 to 1.
                        return Mesh::box({2, 1, 4});
                      },
                      {-1, -0.5f, -2},
                      {1, 0.5f, 2},
                      true},
        PrimitiveCase{"RoundedBox",
                      [] {
                        return Mesh::roundedBox({1, 2, 1}, 0.25f, 3);
                      },
                      {-0.5f, -1, -0.5f},
                      {0.5f, 1, 0.5f},
                      true},
        PrimitiveCase{"RoundedBoxRadiusClamped",
                      [] {
                        // A radius of 3 is far more than half the side of 1; the result must still
                        // fill the unit box and face outwards.
                        return Mesh::roundedBox({1, 1, 1}, 3.0f, 2);
                      },
                      {-0.5f, -0.5f, -0.5f},
                      {0.5f, 0.5f, 0.5f},
                      true},
        PrimitiveCase{"Cylinder",
                      [] { return Mesh::cylinder(0.5f, 2, 16); },
                      {-0.5f, -1, -0.5f},
                      {0.5f, 1, 0.5f},
                      true},
        PrimitiveCase{"Cone", [] { return Mesh::cone(1, 1, 16); }, {-1, -0.5f, -1}, {1, 0.5f, 1}, true},
        PrimitiveCase{"Sphere", [] { return Mesh::sphere(2, 12); }, {-2, -2, -2}, {2, 2, 2}, true},
        PrimitiveCase{"Quad",
                      [] {
                        return Mesh::quad({2, 1});
                      },
                      {-1, -0.5f, 0},
                      {1, 0.5f, 0},
                      false},
        PrimitiveCase{"Plane",
                      [] {
                        // The second size runs along z, not y: 3 by 2 gives x from -1.5 to 1.5 and
                        // z from -1 to 1, flat at y = 0.
                        return Mesh::plane({3, 2});
                      },
                      {-1.5f, 0, -1},
                      {1.5f, 0, 1},
                      false}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& p) { return std::string(p.param.name); });

// A quad's front looks along -z, towards a viewer who looks along +z.
TEST(MeshTest, PlaneFacesUpAndQuadFacesTheCamera) {
  EXPECT_EQ(Mesh::plane()->vertices()[0].normal, (Vector3{0, 1, 0}));
  EXPECT_EQ(Mesh::quad()->vertices()[0].normal, (Vector3{0, 0, -1}));
}

TEST(MeshTest, ModelPartsArePlacedTurnedScaledAndTinted) {
  auto json = nlohmann::json::parse(R"({
    "type": "Mesh",
    "parts": [
      { "primitive": "box", "offset": [0, 0.5, 0], "color": "#ff0000" },
      { "primitive": "box", "size": [1, 1, 2], "offset": [3, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 0.5],
        "color": [0, 0, 1, 0.5] }
    ] })");
  auto mesh = Mesh::fromJson(json);
  // Two boxes of 12 triangles each.
  EXPECT_EQ(mesh->triangleCount(), 24u);
  // The first box is 1 high and raised by 0.5, so it stands on y = 0 and its top is at 1.
  EXPECT_NEAR(mesh->boundsMax().y, 1, 1e-5f);
  // The second box: 2 long in z, halved, then turned to lie along x: from 2.5 to 3.5.
  EXPECT_NEAR(mesh->boundsMax().x, 3.5f, 1e-5f);
  // The order matters in the x check above: turning first and halving z afterwards would leave the
  // box 2 long in x, ending at 4 instead of 3.5.
  EXPECT_NEAR(mesh->boundsMin().z, -0.5f, 1e-5f);
  // Parts are stored in the order of the list, so the first vertex belongs to the red box and the
  // last to the blue one. A six-digit hex colour is opaque; the array form can carry its own
  // alpha.
  EXPECT_EQ(mesh->vertices().front().color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(mesh->vertices().back().color, (Color{0, 0, 1, 0.5f}));
}

TEST(MeshTest, PartsMayNameOtherMeshFiles) {
  // The map owns the meshes that the callback hands out by reference, so it has to outlive the
  // fromJson call.
  std::map<std::string, std::unique_ptr<Mesh>> files;
  files["meshes/Ear.json"] = Mesh::cone();
  auto json = nlohmann::json::parse(R"({"parts": [{"mesh": "meshes/Ear.json", "offset": [0, 2, 0]}]})");
  std::vector<std::string> asked;
  auto mesh = Mesh::fromJson(json, [&](const std::string& path) -> const Mesh& {
    asked.push_back(path);
    return *files.at(path);
  });
  // The path arrives exactly as written in the part, and is asked for once.
  EXPECT_EQ(asked, std::vector<std::string>{"meshes/Ear.json"});
  // The cone is centred on its height of 1, so its base at -0.5 moves up to 1.5.
  EXPECT_NEAR(mesh->boundsMin().y, 1.5f, 1e-5f);
}

struct BadModel {
  const char* json;
  const char* message;  // a fragment of the error
};

class BadModelTest : public ::testing::TestWithParam<BadModel> {};

TEST_P(BadModelTest, FailsNamingTheMember) {
  try {
    // No callback for other mesh files is given, which the last row of the table depends on. The
    // row with a radius beside "mesh" must still complain about the radius, so unknown members are
    // found before the missing callback matters.
    Mesh::fromJson(nlohmann::json::parse(GetParam().json));
    FAIL() << "accepted " << GetParam().json;
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Errors name the member by its path from the root, with the index for parts: a bad offset in the
// second part is "parts[1].offset". Members are checked against the chosen primitive, so a radius
// that suits a sphere is unknown on a box.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadModelTest,
    ::testing::Values(
        BadModel{R"([1, 2])", "expected an object, found [1,2]"},
        BadModel{R"({"type": "Mesh"})", "either \"primitive\" or \"parts\""},
        BadModel{R"({"primitive": "teapot"})",
                 "field \"primitive\": expected one of \"box\", \"roundedBox\", \"cylinder\", \"cone\", "
                 "\"sphere\", \"quad\", \"plane\", found \"teapot\""},
        BadModel{R"({"primitive": "box", "size": [1, 0, 1]})", "field \"size\": every side"},
        BadModel{R"({"primitive": "sphere", "radius": "big"})", "field \"radius\": expected a number"},
        BadModel{R"({"primitive": "cylinder", "segments": 2})",
                 "field \"segments\": expected a whole number from 3 to 128, found 2"},
        BadModel{R"({"primitive": "sphere", "height": 2})", "field \"height\": unknown member"},
        BadModel{R"({"primitive": "box", "radius": 0.1})", "field \"radius\": unknown member"},
        BadModel{R"({"parts": [], "radius": 1})", "field \"radius\": unknown member"},
        BadModel{R"({"parts": []})", "field \"parts\": expected a non-empty array"},
        BadModel{R"({"parts": [{"primitive": "box"}, {"primitive": "box", "offset": [1, 2]}]})",
                 "field \"parts[1].offset\": expected [x, y, z]"},
        BadModel{R"({"parts": [{"primitive": "box", "color": "#12345"}]})", "field \"parts[0].color\""},
        BadModel{R"({"parts": [{"primitive": "box", "colour": "#123456"}]})",
                 "field \"parts[0].colour\": unknown member"},
        BadModel{R"({"parts": [{"mesh": "meshes/Ear.json", "radius": 1}]})",
                 "field \"parts[0].radius\": unknown"},
        BadModel{R"({"parts": [{"offset": [0, 0, 0]}]})", "field \"parts[0]\": a part needs"},
        BadModel{R"({"parts": [{"mesh": "meshes/Other.json"}]})",
                 "field \"parts[0].mesh\": parts naming other"}));

// Appending adds the part's triangles after the mesh's own, their indices shifted past its
// vertices, and widens the bounds; a part mirrored by its placement keeps facing outwards, and
// a mesh may take itself as the part.
TEST(MeshTest, AppendingAddsThePartAfterItsOwnTrianglesEvenFromItself) {
  std::vector<MeshVertex> triangle(3);
  triangle[1].position = {1, 0, 0};
  triangle[2].position = {0, 1, 0};
  Mesh mesh;
  mesh.set(triangle, {0, 1, 2});
  const uint64_t before = mesh.version();
  // The placement maps x to 5 - x, so the second vertex goes from 1 to 4. The indices 0, 1, 2
  // shift by the three vertices already there to 3, 4, 5, and the last two swap because the mirror
  // would otherwise turn the face round.
  mesh.append(mesh, Matrix4::trs({5, 0, 0}, Quaternion::identity(), {-1, 1, 1}));
  EXPECT_GT(mesh.version(), before);
  ASSERT_EQ(mesh.vertices().size(), 6u);
  EXPECT_EQ(mesh.indices(), (std::vector<uint32_t>{0, 1, 2, 3, 5, 4})) << "mirrored: the winding turns";
  EXPECT_EQ(mesh.vertices()[4].position, (Vector3{4, 0, 0}));
  EXPECT_EQ(mesh.boundsMin(), (Vector3{0, 0, 0}));
  EXPECT_EQ(mesh.boundsMax(), (Vector3{5, 1, 0}));

  Mesh empty;
  // An empty mesh must not count the origin as part of its bounds, or the smallest x would be 0
  // and not 9.5.
  empty.append(*Mesh::box(), Matrix4::trs({10, 0, 0}, Quaternion::identity(), Vector3::one()));
  EXPECT_EQ(empty.boundsMin(), (Vector3{9.5f, -0.5f, -0.5f})) << "the bounds of the part alone";
}

TEST(MeshTest, SetRejectsIndicesPastTheVertices) {
  Mesh mesh;
  // Index 1 points past the only vertex; the next call has two indices, which do not make a whole
  // triangle.
  EXPECT_THROW(mesh.set({MeshVertex{}}, {0, 0, 1}), std::invalid_argument);
  EXPECT_THROW(mesh.set({MeshVertex{}}, {0, 0}), std::invalid_argument);
  uint64_t before = mesh.version();
  mesh.set({MeshVertex{}, MeshVertex{}, MeshVertex{}}, {0, 1, 2});
  EXPECT_GT(mesh.version(), before) << "the renderer sees the change";
}

}  // namespace
}  // namespace barn

#include <filesystem>
#include <fstream>

#include "platform/content/AssetStore.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderComponents.h"

namespace barn {
namespace {

TEST(MeshFileTest, ContentMeshesLoadThroughTheAssetStore) {
  TypeRegistry registry;
  registerRenderTypes(registry);
  AssetStore store(BARNSLIDE_CONTENT_DIR);
  for (const char* path : {"meshes/Box.json", "meshes/FloorTile.json", "meshes/HayWall.json",
                           "meshes/Pig.json", "meshes/Coin.json", "meshes/Fence.json"}) {
    // A load that throws ends the test at that file; the check below is for a mesh that loads but
    // has no triangles.
    Mesh& mesh = store.get<Mesh>(path);
    EXPECT_GT(mesh.triangleCount(), 0u) << path;
  }
}

TEST(MeshFileTest, ABadMeshFileNamesTheFileAndTheMember) {
  TypeRegistry registry;
  registerRenderTypes(registry);
  // The process id keeps test runs at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("barnslide-meshes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "meshes");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the store reads it.
  std::ofstream(root / "meshes" / "Bad.json")
      << R"({"type": "Mesh", "parts": [{"primitive": "sphere", "radius": -1}]})";
  std::ofstream(root / "meshes" / "Outer.json")
      << R"({"type": "Mesh", "parts": [{"mesh": "meshes/Missing.json"}]})";
  AssetStore store(root);
  try {
    store.get<Mesh>("meshes/Bad.json");
    // Records the failure without leaving the test, so the second file is still checked and the
    // folder still removed.
    ADD_FAILURE() << "a negative radius was accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("parts[0].radius"), std::string::npos) << e.what();
  }
  // The outer file is well formed; the failure to find the mesh it names must also come out as a
  // ContentError.
  EXPECT_THROW(store.get<Mesh>("meshes/Outer.json"), ContentError);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace barn
