/*
 * Turns an image into a level: each pixel becomes one object under "World", chosen by the pixel's
 * colour. One compile-time palette joins colours, names and LevelLoader fields, and serves both
 * the reflected fields and the colour lookup. onCreate checks the image's size; onStart then finds
 * "World" and calls BuildLevel. BuildLevel has pickTiles resolve the whole image before it creates
 * the first object, so a missing template stops the build without leaving half a level behind. A
 * colour outside the palette gives the nullreference template.
 */
#include "level/LevelLoader.h"

#include <string_view>

#include <fmt/format.h>

#include "level/TilePalette.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"

namespace barn {

namespace {

// The field of each palette entry, in the palette's order.
struct Slot {
  // Used to check at compile time that this row stands at the same index as its palette entry.
  std::string_view name;
  // A pointer to member names a field, not its value, so one constant table serves every
  // LevelLoader, each with its own templates.
  ObjectTemplate* LevelLoader::*field;
};
// Rows are joined to kTilePalette by index, so a new colour needs its palette entry, its field in
// the class and a row at the same place here.
constexpr std::array<Slot, kTilePaletteSize> kSlots{{
    {"branco", &LevelLoader::branco},
    {"ciano10_07", &LevelLoader::ciano10_07},
    {"ciano10_05", &LevelLoader::ciano10_05},
    {"ciano10_03", &LevelLoader::ciano10_03},
    {"ciano10_01", &LevelLoader::ciano10_01},
    {"ciano10_00", &LevelLoader::ciano10_00},
    {"ciano7_00", &LevelLoader::ciano7_00},
    {"ciano6_00", &LevelLoader::ciano6_00},
    {"ciano4_00", &LevelLoader::ciano4_00},
    {"ciano3_00", &LevelLoader::ciano3_00},
    {"ciano2_00", &LevelLoader::ciano2_00},
    {"ciano1_00", &LevelLoader::ciano1_00},
    {"azul10_07", &LevelLoader::azul10_07},
    {"azul10_05", &LevelLoader::azul10_05},
    {"azul10_03", &LevelLoader::azul10_03},
    {"azul10_01", &LevelLoader::azul10_01},
    {"azul10_00", &LevelLoader::azul10_00},
    {"azul7_00", &LevelLoader::azul7_00},
    {"azul6_00", &LevelLoader::azul6_00},
    {"azul4_00", &LevelLoader::azul4_00},
    {"azul3_00", &LevelLoader::azul3_00},
    {"azul2_00", &LevelLoader::azul2_00},
    {"azul1_00", &LevelLoader::azul1_00},
    {"verde10_07", &LevelLoader::verde10_07},
    {"verde10_05", &LevelLoader::verde10_05},
    {"verde10_03", &LevelLoader::verde10_03},
    {"verde10_01", &LevelLoader::verde10_01},
    {"verde10_00", &LevelLoader::verde10_00},
    {"verde7_00", &LevelLoader::verde7_00},
    {"verde6_00", &LevelLoader::verde6_00},
    {"verde4_00", &LevelLoader::verde4_00},
    {"verde3_00", &LevelLoader::verde3_00},
    {"verde2_00", &LevelLoader::verde2_00},
    {"verde1_00", &LevelLoader::verde1_00},
    {"vermelho10_07", &LevelLoader::vermelho10_07},
    {"vermelho10_05", &LevelLoader::vermelho10_05},
    {"vermelho10_03", &LevelLoader::vermelho10_03},
    {"vermelho10_01", &LevelLoader::vermelho10_01},
    {"vermelho10_00", &LevelLoader::vermelho10_00},
    {"vermelho7_00", &LevelLoader::vermelho7_00},
    {"vermelho6_00", &LevelLoader::vermelho6_00},
    {"vermelho4_00", &LevelLoader::vermelho4_00},
    {"vermelho3_00", &LevelLoader::vermelho3_00},
    {"vermelho2_00", &LevelLoader::vermelho2_00},
    {"vermelho1_00", &LevelLoader::vermelho1_00},
    {"amarelo10_07", &LevelLoader::amarelo10_07},
    {"amarelo10_05", &LevelLoader::amarelo10_05},
    {"amarelo10_03", &LevelLoader::amarelo10_03},
    {"amarelo10_01", &LevelLoader::amarelo10_01},
    {"amarelo10_00", &LevelLoader::amarelo10_00},
    {"amarelo7_00", &LevelLoader::amarelo7_00},
    {"amarelo6_00", &LevelLoader::amarelo6_00},
    {"amarelo4_00", &LevelLoader::amarelo4_00},
    {"amarelo3_00", &LevelLoader::amarelo3_00},
    {"amarelo2_00", &LevelLoader::amarelo2_00},
    {"amarelo1_00", &LevelLoader::amarelo1_00},
    {"roxo10_07", &LevelLoader::roxo10_07},
    {"roxo10_05", &LevelLoader::roxo10_05},
    {"roxo10_03", &LevelLoader::roxo10_03},
    {"roxo10_01", &LevelLoader::roxo10_01},
    {"roxo10_00", &LevelLoader::roxo10_00},
    {"roxo7_00", &LevelLoader::roxo7_00},
    {"roxo6_00", &LevelLoader::roxo6_00},
    {"roxo4_00", &LevelLoader::roxo4_00},
    {"roxo3_00", &LevelLoader::roxo3_00},
    {"roxo2_00", &LevelLoader::roxo2_00},
    {"roxo1_00", &LevelLoader::roxo1_00},
    {"preto", &LevelLoader::preto},
    {"cinza90", &LevelLoader::cinza90},
    {"cinza70", &LevelLoader::cinza70},
    {"cinza60", &LevelLoader::cinza60},
    {"cinza50", &LevelLoader::cinza50},
    {"cinza39", &LevelLoader::cinza39},
    {"cinza31", &LevelLoader::cinza31},
    {"cinza10", &LevelLoader::cinza10},
    {"cinza07", &LevelLoader::cinza07},
}};

// Compares the names by content, row by row. A swapped or forgotten row would otherwise build the
// wrong tile for a colour without any error.
constexpr bool slotsFollowThePalette() {
  for (size_t i = 0; i < kSlots.size(); ++i)
    if (kSlots[i].name != kTilePalette[i].name) return false;
  return true;
}
static_assert(slotsFollowThePalette(), "every palette entry needs its field, in the palette's order");

// Joins the colour from kTilePalette with the field from kSlots. Both are read at the same index,
// which is why the order check above has to hold.
constexpr std::array<LevelLoader::PaletteEntry, LevelLoader::kPaletteSize> kPalette = [] {
  std::array<LevelLoader::PaletteEntry, LevelLoader::kPaletteSize> entries{};
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {kTilePalette[i].name, kTilePalette[i].r, kTilePalette[i].g, kTilePalette[i].b,
                  kSlots[i].field};
  return entries;
}();

// Two colours match when they are closer than 0.00001 as four-component vectors.
bool closeColors(Color a, Color b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // The squared distance is compared with the squared limit, which saves a square root. One step
  // of an 8-bit channel is 1/255, about 0.0039, or 0.000015 squared, far above the limit, so
  // neighbouring colours never match.
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it for the whole run.
std::span<const LevelLoader::PaletteEntry, LevelLoader::kPaletteSize> LevelLoader::palette() {
  return kPalette;
}

void LevelLoader::reflect(TypeBuilder<LevelLoader>& type) {
  type.field("levelTexture", &LevelLoader::levelTexture)
      .field("nullreference", &LevelLoader::nullreference)
      .field("afilliete", &LevelLoader::afilliete);
  // Each palette field is reflected under its palette name, so the table alone decides which tile
  // fields exist.
  for (const PaletteEntry& entry : kPalette) type.field(entry.name, entry.slot);
}

// There are two different outcomes without a usual tile: an unknown colour gives nullreference,
// while a known colour whose field is unset gives null. pickTiles relies on that difference.
ObjectTemplate* LevelLoader::GetTileBasedOnColor(Color color) const {
  for (const PaletteEntry& entry : kPalette) {
    // The alpha is fixed at 1, so a translucent pixel matches no entry even when its red, green
    // and blue do.
    Color c{entry.r / 255.0f, entry.g / 255.0f, entry.b / 255.0f, 1.0f};
    if (closeColors(color, c)) return this->*entry.slot;
  }
  return nullreference;
}

namespace {

// Gives one number per colour, with red on top: (255, 128, 0) becomes 0xFF8000.
constexpr uint32_t packRgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// The palette by colour: an open-addressed table of 256 slots holding entry indices. The
// colours are distinct, so at most one entry matches and the test order does not matter.
class PaletteIndex {
 public:
  PaletteIndex() {
    slots_.fill(kEmpty);
    // The palette must stay below 256 entries: the counter is a uint8_t, 0xff is taken as the
    // empty mark, and find needs at least one empty slot to stop.
    for (uint8_t i = 0; i < kPalette.size(); ++i) {
      // When the hashed slot is taken, the entry moves to the next free one, wrapping from 255 to
      // 0. find walks the same path.
      size_t at = hash(packRgb(kPalette[i].r, kPalette[i].g, kPalette[i].b));
      while (slots_[at] != kEmpty) at = (at + 1) % slots_.size();
      slots_[at] = i;
    }
  }
  // The entry of an opaque colour, or -1.
  int find(uint32_t rgb) const {
    for (size_t at = hash(rgb);; at = (at + 1) % slots_.size()) {
      const uint8_t i = slots_[at];
      // Entries are never removed, so the first empty slot on the path proves that the colour is
      // absent.
      if (i == kEmpty) return -1;
      if (packRgb(kPalette[i].r, kPalette[i].g, kPalette[i].b) == rgb) return i;
    }
  }

 private:
  static constexpr uint8_t kEmpty = 0xff;
  // The product wraps at 32 bits and its top 8 bits give a slot from 0 to 255: rgb 1 gives
  // 0x9E3779B1, so slot 158. The shift and the table's size must change together.
  static size_t hash(uint32_t rgb) { return (rgb * 2654435761u) >> 24; }
  std::array<uint8_t, 256> slots_;
};

}  // namespace

ObjectTemplate* LevelLoader::GetTileBasedOnBytes(const uint8_t rgba[4]) const {
  // With 8-bit channels the distance test above is exact equality of the four bytes.
  if (rgba[3] != 255) return nullreference;
  // Built on the first call and shared by all loaders, which works because it holds entry indices
  // and no templates.
  static const PaletteIndex index;
  const int entry = index.find(packRgb(rgba[0], rgba[1], rgba[2]));
  return entry < 0 ? nullreference : this->*kPalette[static_cast<size_t>(entry)].slot;
}

// Goes on after a missing template, so a single run logs every palette entry that lacks one. The
// result is false if even one pixel has no tile.
bool LevelLoader::pickTiles(std::vector<ObjectTemplate*>& tiles) const {
  const Texture& image = *levelTexture;
  const int width = image.width(), height = image.height();
  tiles.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
  bool complete = true;
  // Limits the log to one error per palette entry, naming the first pixel met, however many pixels
  // use the colour.
  std::array<bool, kPaletteSize> reported{};
  // Level images are painted in runs of one colour, so the last lookup is usually the answer.
  uint32_t lastColour = 0;
  ObjectTemplate* lastTile = nullptr;
  // Needed because 0 is also a real colour value, a fully transparent black pixel. Without this
  // flag such a first pixel would take the initial null as its tile.
  bool looked = false;
  const uint8_t* pixels = image.pixels().data();  // RGBA rows, the bottom row first
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // The image is stored row by row, 4 bytes a pixel: with a width of 10, pixel (3, 2) starts
      // at byte (2 * 10 + 3) * 4 = 92.
      const uint8_t* rgba =
          pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      // Alpha is part of the key since it affects the lookup: the same red, green and blue with
      // another alpha may give another tile.
      const uint32_t colour = static_cast<uint32_t>(rgba[0]) << 24 | static_cast<uint32_t>(rgba[1]) << 16 |
                              static_cast<uint32_t>(rgba[2]) << 8 | rgba[3];
      if (!looked || colour != lastColour) {
        lastTile = GetTileBasedOnBytes(rgba);
        lastColour = colour;
        looked = true;
      }
      ObjectTemplate* tile = lastTile;
      // BuildLevel has already refused a null nullreference, so a null here means a palette colour
      // whose field is unset.
      if (!tile) {
        for (size_t i = 0; i < kPaletteSize; ++i) {
          const PaletteEntry& entry = kPalette[i];
          if (rgba[3] == 255 && entry.r == rgba[0] && entry.g == rgba[1] && entry.b == rgba[2] &&
              !reported[i]) {
            reported[i] = true;
            log().errorf(
                "LevelLoader on '{}': the level image '{}' uses the palette entry '{}' (pixel {}, {}), "
                "which has no template; the level is not built",
                object().path(), levelTexture->path(), entry.name, x, y);
          }
        }
        complete = false;
      }
      // The result is stored column by column, unlike the image: with a height of 5, cell (3, 2)
      // lands at 3 * 5 + 2 = 17. BuildLevel reads it with the same formula.
      tiles[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)] = tile;
    }
  }
  return complete;
}

// The checks come first because pickTiles dereferences levelTexture and reads a null tile as a
// missing palette template.
bool LevelLoader::BuildLevel() {
  const std::string where = "LevelLoader on '" + object().path() + "'";
  if (!afilliete) {
    log().error(where + ": the scene has no object named \"World\"; the level is not built");
    return false;
  }
  if (!levelTexture) {
    log().error(where + ": levelTexture is not set; the level is not built");
    return false;
  }
  if (!nullreference) {
    log().error(where + ": nullreference is not set; the level is not built");
    return false;
  }
  const int width = levelTexture->width(), height = levelTexture->height();
  std::vector<ObjectTemplate*> tiles;
  // Nothing in the scene has changed up to this point, so a failure here leaves "World" as it was.
  if (!pickTiles(tiles)) return false;

  SceneObject* parent = afilliete.get();
  parent->reserve(0, parent->childCount() + tiles.size());
  // "World" usually stands at the origin: then each cell's world position is its local one,
  // exactly as the inverse placement would give for these whole, non-negative coordinates.
  const bool worldIsIdentity = parent->transform().isWorldIdentity();
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const ObjectTemplate& tile =
          *tiles[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)];
      SceneObject& copy = instantiate(tile, parent);
      // The image's y becomes the world's z: pixel (3, 2) stands at (3, 0, 2), and the bottom row
      // lies along z = 0.
      const Vector3 cell{static_cast<float>(x), 0.0f, static_cast<float>(y)};
      if (worldIsIdentity)
        copy.transform().setLocalPosition(cell);
      else
        copy.transform().setPosition(cell);
      copy.setStatic(true);
      // Only the first child is marked here, and a template without children is allowed.
      if (SceneObject* first = copy.child(0)) first->setStatic(true);
    }
  }
  return true;
}

// A missing texture passes here without an error; BuildLevel logs it later and onStart then
// throws.
void LevelLoader::onCreate() {
  if (!levelTexture) return;
  const int width = levelTexture->width(), height = levelTexture->height();
  if (width <= 0 || height <= 0 || width > kMaxLevelSide || height > kMaxLevelSide)
    throw ContentError(fmt::format("{}: the level image is {} x {} cells; a level has 1 to {} cells a side",
                                   levelTexture->path(), width, height, kMaxLevelSide));
}

void LevelLoader::onStart() {
  SceneObject* world = engine().find("World");
  // Replaces any value the field had before. If "World" is not found this is null, which
  // BuildLevel reports.
  afilliete = world;
  if (!BuildLevel())
    throw ContentError("LevelLoader on '" + object().path() + "': the level is not built (see the log)");
}

}  // namespace barn
