// The fingerprints that decide when the kept shadow map and the kept view are drawn again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/batching/FrameSignatures.h"
#include "render/FrameValues.h"

namespace barn::render_test {
namespace {

// A static caster, a static floor that throws no shadow, and a moving pig.
struct SignatureScene {
  // The items keep plain pointers to these meshes, so the meshes have to live as long as the items
  // are used. The wall and the floor share the cube, and reshaping it changes both.
  std::unique_ptr<Mesh> cube = Mesh::box(), pigMesh = Mesh::sphere();
  Texture texture{2, 2};
  std::vector<DrawItem> items;

  SignatureScene() {
    items.push_back(itemAt(*cube, {0, 0.5f, 0}));
    items.back().isStatic = true;
    // Static like the wall but casting no shadow, so changes to it should show in the view
    // signature and leave the caster signature alone.
    items.push_back(itemAt(*cube, {0, -0.05f, 0}, {20, 0.1f, 20}));
    items.back().isStatic = true;
    items.back().castShadows = false;
    items.push_back(itemAt(*pigMesh, {2, 0.5f, 0}));
  }
  // The indices follow the order of the push_back calls in the constructor; a new item belongs at
  // the end, or these accessors return the wrong one.
  DrawItem& wall() { return items[0]; }
  DrawItem& floor() { return items[1]; }
  DrawItem& pig() { return items[2]; }
};

// One change to the scene and which of the two signatures it should alter. The flags are checked
// in both directions: a false means that the signature has to stay exactly the same, as needless
// redrawing is an error too.
struct SignatureCase {
  const char* name;
  std::function<void(SignatureScene&)> change;
  bool casters;  // the static shadow map must be drawn again
  bool view;     // the kept view must be drawn again
};
// Lets GoogleTest print the case's name in a failure message instead of the raw bytes of the
// struct.
void PrintTo(const SignatureCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameSignaturesTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(FrameSignaturesTest, ChangeShowsInWhatDependsOnIt) {
  SignatureScene scene;
  // Both values are taken before the change, from a scene built fresh for this case, so cases
  // cannot affect one another.
  uint64_t casters = staticCasterSignature(scene.items), view = staticViewSignature(scene.items);
  GetParam().change(scene);
  EXPECT_EQ(staticCasterSignature(scene.items) != casters, GetParam().casters);
  EXPECT_EQ(staticViewSignature(scene.items) != view, GetParam().view);
}

// Column 3 of `world` holds the translation, so at(0, 3) = 3 moves the pig along x from 2 to 3.
// The pig is not static, so moving or recolouring it alters neither signature, but flagging it
// static alters both. Recolouring the wall alters the view alone, since a shadow map holds no
// colour. The names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSignaturesTest,
    ::testing::Values(
        SignatureCase{"NothingChanged", [](SignatureScene&) {}, false, false},
        SignatureCase{"PigMoved", [](SignatureScene& s) { s.pig().world.at(0, 3) = 3; }, false, false},
        SignatureCase{"PigRecoloured",
                      [](SignatureScene& s) {
                        s.pig().color = {1, 0, 0};
                      },
                      false, false},
        SignatureCase{"StaticCasterMoved", [](SignatureScene& s) { s.wall().world.at(2, 3) = 0.25f; }, true,
                      true},
        SignatureCase{"StaticCasterRecoloured",
                      [](SignatureScene& s) {
                        s.wall().color = {1, 0, 0};
                      },
                      false, true},
        SignatureCase{"StaticCasterGlows",
                      [](SignatureScene& s) {
                        s.wall().emission = {0.2f, 0, 0};
                      },
                      false, true},
        SignatureCase{"StaticCasterReshaped",
                      [](SignatureScene& s) {
                        auto other = Mesh::sphere();
                        // Replaces the contents of the same Mesh object. The items' pointers do
                        // not change, so the signature has to follow the mesh's data and not just
                        // its address.
                        s.cube->set(other->vertices(), other->indices());
                      },
                      true, true},
        SignatureCase{"StaticCasterBecameTransparent", [](SignatureScene& s) { s.wall().transparent = true; },
                      true, true},
        SignatureCase{"StaticCasterStoppedCasting", [](SignatureScene& s) { s.wall().castShadows = false; },
                      true, true},
        SignatureCase{"FloorMoved", [](SignatureScene& s) { s.floor().world.at(1, 3) = -0.1f; }, false, true},
        SignatureCase{"FloorStoppedTakingShadows",
                      [](SignatureScene& s) { s.floor().receiveShadows = false; }, false, true},
        SignatureCase{"FloorTextured", [](SignatureScene& s) { s.floor().texture = &s.texture; }, false,
                      true},
        SignatureCase{"FloorTextureRepainted",
                      [](SignatureScene& s) {
                        s.floor().texture = &s.texture;
                        s.texture.setPixel(0, 0, {1, 0, 0});
                      },
                      false, true},
        SignatureCase{"FloorSmoother", [](SignatureScene& s) { s.floor().smoothness = 0.9f; }, false, true},
        SignatureCase{"PigBecameStatic", [](SignatureScene& s) { s.pig().isStatic = true; }, true, true}),
    [](const auto& c) { return std::string(c.param.name); });

// Changes one input at a time and puts it back before the next, so each difference from `before`
// comes from that input alone.
TEST(KeptViewSignatureTest, FollowsTheCameraTheLightingAndTheStaticShadowMap) {
  SignatureScene scene;
  ViewLighting lighting;
  Matrix4 viewProjection, lightViewProjection;
  // Captures by reference, so every call reads the current lighting and matrices. Background and
  // caster signature are parameters and can be varied for a single call with nothing to undo.
  auto signature = [&](Color background = {0, 0, 1}, uint64_t casters = 7) {
    return keptViewSignature(scene.items, lighting, background, viewProjection, lightViewProjection, casters);
  };
  uint64_t before = signature();
  EXPECT_EQ(signature(), before);
  EXPECT_NE(signature({0, 1, 0}), before) << "background";
  EXPECT_NE(signature({0, 0, 1}, 8), before) << "static shadow map";
  viewProjection.at(0, 3) = 0.5f;
  EXPECT_NE(signature(), before) << "camera";
  // Back to the default value that `before` was computed with; left changed, it would make the
  // checks that follow pass for the wrong reason.
  viewProjection = {};
  lightViewProjection.at(1, 1) = 2;
  EXPECT_NE(signature(), before) << "light's view";
  lightViewProjection = {};
  lighting.shadow = LitShadow::Hard;
  EXPECT_NE(signature(), before) << "shadow filter";
  lighting.shadow = LitShadow::None;
  lighting.lightColor.x = 0.5f;
  EXPECT_NE(signature(), before) << "light colour";
  lighting.lightColor.x = 0;
  // With everything restored the first value returns, which shows that the signature depends on
  // the inputs' values and not on how often they changed.
  EXPECT_EQ(signature(), before);
}

}  // namespace
}  // namespace barn::render_test
