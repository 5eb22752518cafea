/*
 * Checks how a level image becomes scene objects, first the colour lookup alone and then whole
 * builds in an engine. The lookup tests give every palette slot a template named after its entry,
 * so a returned template's name tells which slot was chosen. The build tests copy those slots into
 * a loader placed in a scene, make the scene active and run one frame, then read the children of
 * "World" or the global log. Slots and texture must be set before the scene becomes active, and
 * anything a test changes on the fixture's loader must be changed before it builds.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "level/LevelLoader.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// A template that places an object named after its palette entry, with one child so the
// static flag of the first child shows.
std::unique_ptr<ObjectTemplate> namedTemplate(const std::string& name) {
  // The 90 degree turn and the two children exist to be checked after a build: the turn must
  // survive placing, and the second child shows that the static flag stops at the first.
  ObjectDescription description;
  description.name = name;
  description.hasName = true;
  description.rotation = Vector3{0, 90, 0};
  ObjectDescription child;
  child.name = "Part";
  description.children.push_back(child);
  ObjectDescription second;
  second.name = "Other";
  description.children.push_back(second);
  return std::make_unique<ObjectTemplate>(std::move(description));
}

// A loader whose every palette entry, and the fallback, has a template of its own name.
class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is shared by the whole process, so it is emptied here; a line left by an earlier
    // test could otherwise satisfy a later contains() check.
    Log::global().setEcho(false);
    Log::global().clear();
    for (const auto& entry : LevelLoader::palette()) assign(entry.name, entry.slot);
    // The fallback is set by hand with its own template, so a colour that matches no entry reads
    // as "null".
    templates["null"] = namedTemplate("null");
    loader.nullreference = templates["null"].get();
  }
  // The slot is a pointer to a member, which lets one loop fill differently named fields. The map
  // owns the template and the loader only gets a raw pointer, so assigning a name twice destroys
  // the first template and leaves any other slot that held it dangling.
  void assign(const std::string& name, ObjectTemplate* LevelLoader::*slot) {
    templates[name] = namedTemplate(name);
    loader.*slot = templates[name].get();
  }
  std::string entryOf(Color color) const {
    ObjectTemplate* tile = loader.GetTileBasedOnColor(color);
    // "(none)" stands for a null pointer and stays distinct from "null", the name of the
    // fallback's template.
    return tile ? tile->root().name : "(none)";
  }
  std::string entryOfBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
    const uint8_t rgba[4] = {r, g, b, a};
    ObjectTemplate* tile = loader.GetTileBasedOnBytes(rgba);
    return tile ? tile->root().name : "(none)";
  }

  // Owns what the loaders point to. Members of a derived fixture are destroyed before these, so an
  // engine and its scenes are gone before the templates are.
  std::map<std::string, std::unique_ptr<ObjectTemplate>> templates;
  LevelLoader loader;
};

// Turns 0 to 255 channels into the 0 to 1 floats of a Color, so 200 becomes about 0.784; alpha is
// opaque unless given.
Color bytes(int r, int g, int b, int a = 255) {
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

TEST_F(LevelLoaderTest, ColoursMatchTheirPaletteEntryExactly) {
  struct Case {
    int r, g, b, a;
    const char* entry;
  };
  // A match needs all four channels: grey 140 with alpha 255 is "cinza50", while the same grey
  // with alpha 254 falls back to "null".
  const Case cases[] = {
      {200, 255, 255, 255, "ciano10_07"},
      {201, 255, 255, 255, "null"},  // one step off
      {199, 255, 255, 255, "null"},
      {200, 254, 255, 255, "null"},
      {120, 0, 120, 255, "roxo4_00"},
      {100, 100, 100, 255, "cinza39"},  // equal values,
      {100, 100, 255, 255, "azul10_03"},
      {100, 255, 255, 255, "ciano10_03"},  // different places
      {255, 255, 255, 255, "branco"},
      {0, 0, 0, 255, "preto"},
      {0, 0, 0, 0, "null"},
      {255, 255, 255, 0, "null"},  // transparent
      {140, 140, 140, 254, "null"},
      {140, 140, 140, 255, "cinza50"},  // alpha below 255
      {255, 255, 0, 255, "amarelo10_00"},
      {255, 0, 0, 255, "vermelho10_00"},
      {0, 255, 0, 255, "verde10_00"},
      {35, 35, 0, 255, "amarelo1_00"},
      {20, 20, 20, 255, "cinza07"},
      {230, 230, 230, 255, "cinza90"},
      {255, 50, 255, 255, "roxo10_01"},
      {128, 64, 32, 255, "null"},
  };
  for (const Case& c : cases) {
    // Each case goes through the float lookup and the byte lookup, which must give the same entry.
    EXPECT_EQ(entryOf(bytes(c.r, c.g, c.b, c.a)), c.entry) << c.r << "," << c.g << "," << c.b << "," << c.a;
    EXPECT_EQ(entryOfBytes(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
                           static_cast<uint8_t>(c.a)),
              c.entry)
        << c.r << "," << c.g << "," << c.b << "," << c.a;
  }
}

TEST_F(LevelLoaderTest, EveryEntryMatchesItselfAndNothingOneStepAway) {
  std::set<uint32_t> seen;
  for (const auto& e : LevelLoader::palette()) {
    // Packs the three channels into one number, so 200, 255, 255 becomes 0xC8FFFF; insert()
    // reports false in second when that colour was already seen.
    EXPECT_TRUE(seen.insert(uint32_t{e.r} << 16 | uint32_t{e.g} << 8 | e.b).second)
        << e.name << " repeats a colour";
    EXPECT_EQ(entryOf(bytes(e.r, e.g, e.b)), e.name);
    const int channels[3] = {e.r, e.g, e.b};
    for (int channel = 0; channel < 3; ++channel)
      for (int step : {-1, 1}) {
        // Starts from the entry's own colour each time, so exactly one channel differs by one.
        int c[3] = {channels[0], channels[1], channels[2]};
        c[channel] += step;
        // Without this skip, 256 would wrap to 0 in the byte cast and the two lookups would be
        // asked about different colours.
        if (c[channel] < 0 || c[channel] > 255) continue;
        const std::string near = entryOf(bytes(c[0], c[1], c[2]));
        EXPECT_EQ(near, entryOfBytes(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                     static_cast<uint8_t>(c[2]), 255));
        // Compares with the entry's own name instead of expecting "null", so the test still holds
        // if a neighbouring colour belongs to another entry.
        EXPECT_NE(near, e.name) << "one step off " << e.name << " still matches it";
      }
  }
  // Between palette values the float lookup matches nothing either.
  EXPECT_EQ(entryOf(Color{200.4f / 255, 1, 1, 1}), "null");
}

TEST_F(LevelLoaderTest, AnUnusedEntryLeftEmptyReturnsNothingForItsColourOnly) {
  // An exact match on an empty slot gives a null pointer, not the fallback; red 121 matches no
  // entry and still gets the fallback.
  loader.roxo4_00 = nullptr;
  EXPECT_EQ(entryOf(bytes(120, 0, 120)), "(none)");
  EXPECT_EQ(entryOf(bytes(121, 0, 120)), "null");
}

// A scene with "World" and a loader holding the image; frames start the build.
class LevelBuildTest : public LevelLoaderTest {
 protected:
  // Dereferences the result of find(), so it may be called only while the active scene has a
  // "World".
  SceneObject& world() { return *engine.find("World"); }
  void build(const Texture& image, bool withWorld = true) {
    auto scene = std::make_unique<Scene>(engine, "Level");
    if (withWorld) scene->createObject("World");
    auto& holder = scene->createObject("Level Loader");
    LevelLoader& built = holder.addComponent<LevelLoader>();
    // Copies the slots from the fixture's loader, so a test can empty one there and see the effect
    // in the build.
    for (const auto& entry : LevelLoader::palette()) built.*entry.slot = loader.*entry.slot;
    built.nullreference = loader.nullreference;
    built.levelTexture = const_cast<Texture*>(&image);
    // Moving the scene's unique_ptr below does not move the component, so this pointer stays good.
    // It is stored before the frame, which may throw.
    placed = &built;
    engine.setActiveScene(std::move(scene));
    engine.frame(0.02f);
  }
  std::vector<std::string> childNames() {
    std::vector<std::string> names;
    for (auto& child : world().children()) names.push_back(child->name());
    return names;
  }
  Engine engine;
  LevelLoader* placed = nullptr;
};

TEST_F(LevelBuildTest, PlacesOneObjectPerPixelInColumnOrderAtItsCell) {
  Texture image(3, 2);
  image.fill(bytes(255, 255, 255));
  image.setPixel(0, 1, bytes(140, 140, 140));  // top-left
  image.setPixel(1, 0, bytes(0, 255, 0));      // bottom middle
  image.setPixel(2, 1, bytes(255, 255, 0));    // top-right
  image.setPixel(2, 0, bytes(0, 0, 0, 0));     // transparent
  build(image);

  // Columns run left to right and each is read from the bottom up: (0,0) is white, (0,1) grey,
  // (1,0) green. The transparent pixel (2,0) still places a "null" object, which keeps the count
  // at 3 x 2 = 6.
  EXPECT_EQ(childNames(),
            (std::vector<std::string>{"branco", "cinza50", "verde10_00", "branco", "null", "amarelo10_00"}));
  ASSERT_EQ(world().childCount(), 6u);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      // With two rows, cell (x, y) is child x * 2 + y, so (2, 1) is child 5.
      SceneObject& cell = *world().child(static_cast<size_t>(x * 2 + y));
      Vector3 p = cell.transform().position();
      EXPECT_FLOAT_EQ(p.x, static_cast<float>(x));
      EXPECT_FLOAT_EQ(p.y, 0.0f);
      // The image's y becomes the world's z; the level lies flat at height 0.
      EXPECT_FLOAT_EQ(p.z, static_cast<float>(y));
      EXPECT_TRUE(cell.isStatic());
      EXPECT_TRUE(cell.child(0)->isStatic()) << "the first child is marked static";
      EXPECT_FALSE(cell.child(1)->isStatic()) << "only the first child is marked static";
      EXPECT_NEAR(cell.transform().localEulerAngles().y, 90.0f, 1e-3f) << "the template's own rotation stays";
    }
  EXPECT_EQ(placed->afilliete.get(), &world());
}

TEST_F(LevelBuildTest, CellsKeepTheirWorldPlacesUnderAMovedTurnedOrScaledWorld) {
  struct Placement {
    const char* what;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  const Placement placements[] = {
      {"at the origin", Vector3::zero(), Quaternion::identity(), Vector3::one()},
      {"moved", {2, 1, -3}, Quaternion::identity(), Vector3::one()},
      {"turned", Vector3::zero(), Quaternion::euler({0, 90, 0}), Vector3::one()},
      {"scaled", Vector3::zero(), Quaternion::identity(), {2, 2, 2}},
  };
  Texture image(2, 2);
  image.fill(bytes(255, 255, 255));
  for (const Placement& placement : placements) {
    // Builds the scene by hand instead of through build(), because World's transform has to be set
    // before the frame that places the cells.
    auto scene = std::make_unique<Scene>(engine, "Level");
    Transform& worldPlace = scene->createObject("World").transform();
    worldPlace.setLocalPosition(placement.position);
    worldPlace.setLocalRotation(placement.rotation);
    worldPlace.setLocalScale(placement.scale);
    LevelLoader& built = scene->createObject("Level Loader").addComponent<LevelLoader>();
    for (const auto& entry : LevelLoader::palette()) built.*entry.slot = loader.*entry.slot;
    built.nullreference = loader.nullreference;
    built.levelTexture = &image;
    engine.setActiveScene(std::move(scene));
    engine.frame(0.02f);
    ASSERT_EQ(world().childCount(), 4u) << placement.what;
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y) {
        // Reads world positions, not local ones. Under a World moved to (2, 1, -3), cell (1, 1)
        // must still stand at (1, 0, 1), which is (-1, -1, 4) relative to its parent.
        Vector3 p = world().child(static_cast<size_t>(x * 2 + y))->transform().position();
        EXPECT_NEAR(p.x, static_cast<float>(x), 1e-5f) << placement.what;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f) << placement.what;
        EXPECT_NEAR(p.z, static_cast<float>(y), 1e-5f) << placement.what;
      }
  }
}

TEST_F(LevelBuildTest, OnePixelImagePlacesOneObjectAtTheOrigin) {
  Texture image(1, 1);
  image.fill(bytes(0, 35, 35));
  build(image);
  ASSERT_EQ(world().childCount(), 1u);
  EXPECT_EQ(world().child(0)->name(), "ciano1_00");
  Vector3 p = world().child(0)->transform().position();
  EXPECT_EQ(p, (Vector3{0, 0, 0}));
}

TEST_F(LevelBuildTest, PngWithoutAlphaReadsOpaque) {
  // A 2x1 RGB PNG (no alpha channel): grey 140 on the left, white on the right.
  const std::vector<uint8_t> png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                    0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
                                    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xe8, 0xe9, 0xe9, 0xf9,
                                    0xff, 0xff, 0x3f, 0x00, 0x0e, 0x35, 0x04, 0xa2, 0xb7, 0xef, 0xc2, 0xd8,
                                    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // Both pixels have to come out with alpha 255, since any lower alpha would turn them into
  // "null".
  Texture image;
  std::string error;
  ASSERT_TRUE(image.decodePng(png, &error)) << error;
  build(image);
  EXPECT_EQ(childNames(), (std::vector<std::string>{"cinza50", "branco"}));
}

// A level that cannot be built stops the scene's first frame with a content error, after the log
// has said why: the player never meets an empty field.
TEST_F(LevelBuildTest, ConfigurationErrorsStopTheSceneAndBuildNothing) {
  Texture image(2, 2);
  image.fill(bytes(255, 255, 255));

  EXPECT_THROW(build(image, /*withWorld=*/false), ContentError);
  EXPECT_TRUE(Log::global().contains("no object named \"World\""));
  EXPECT_EQ(engine.activeScene().roots().size(), 1u);

  Log::global().clear();
  // The fallback is required even for this all-white image, where no pixel would use it.
  loader.nullreference = nullptr;
  EXPECT_THROW(build(image), ContentError);
  EXPECT_TRUE(Log::global().contains("nullreference is not set"));
  EXPECT_EQ(world().childCount(), 0u);

  Log::global().clear();
  // Puts the fallback back so that the empty "branco" slot is the only error left.
  loader.nullreference = templates["null"].get();
  loader.branco = nullptr;
  // Pixel (1, 1) has a template while the other three do not. The error names the first of those,
  // and the child count shows that not even the valid pixel was placed.
  image.setPixel(1, 1, bytes(140, 140, 140));
  EXPECT_THROW(build(image), ContentError);
  EXPECT_TRUE(Log::global().contains("uses the palette entry 'branco' (pixel 0, 0), which has no template"));
  EXPECT_EQ(world().childCount(), 0u) << "nothing is placed when a used entry has no template";
}

TEST_F(LevelBuildTest, MissingImageStopsTheScene) {
  auto scene = std::make_unique<Scene>(engine, "Level");
  scene->createObject("World");
  LevelLoader& built = scene->createObject("Level Loader").addComponent<LevelLoader>();
  // With "World" and the fallback present, the error logged is about the missing texture.
  built.nullreference = loader.nullreference;
  engine.setActiveScene(std::move(scene));
  EXPECT_THROW(engine.frame(0.02f), ContentError);
  EXPECT_TRUE(Log::global().contains("levelTexture is not set"));
  EXPECT_EQ(world().childCount(), 0u);
}

// Level images larger than a level can be are refused as the scene is made, naming the file.
TEST_F(LevelBuildTest, AnImageLargerThanALevelIsAContentError) {
  struct Case {
    int width, height;
    bool refused;
  };
  // 256 is the last accepted size; 257 and 300 test the width and the height separately.
  for (Case c : {Case{256, 1, false}, Case{257, 1, true}, Case{2, 300, true}}) {
    Texture image(c.width, c.height);
    image.fill(bytes(255, 255, 255));
    auto scene = std::make_unique<Scene>(engine, "Level");
    scene->createObject("World");
    SceneObject& holder = scene->createObject("Level Loader");
    // Kept inactive until the fields are filled, so the loader has its image and templates when it
    // is activated.
    holder.setActive(false);
    LevelLoader& built = holder.addComponent<LevelLoader>();
    built.nullreference = loader.nullreference;
    // The image is all white, so this is the one palette slot it needs.
    built.branco = loader.branco;
    built.levelTexture = &image;
    holder.setActive(true);
    if (c.refused) {
      try {
        // No frame is run here: the size error must come out of setActiveScene itself, unlike the
        // missing texture, which is expected from the first frame.
        engine.setActiveScene(std::move(scene));
        ADD_FAILURE() << c.width << " x " << c.height << " was accepted";
      } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("a level has 1 to 256 cells a side"), std::string::npos)
            << e.what();
      }
    } else {
      EXPECT_NO_THROW(engine.setActiveScene(std::move(scene)));
    }
  }
}

}  // namespace
}  // namespace barn
