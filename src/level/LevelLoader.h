#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class ObjectTemplate;
class Texture;

// Builds the level from its image before the first frame: every pixel is one cell, its colour
// picks the template the scene assigned to that palette entry, and a copy of it is placed at
// (x, 0, y) under "World". Colours are matched exactly; any other colour (transparent
// included) places `nullreference`.
class LevelLoader : public Component {
 public:
  Texture* levelTexture = nullptr;
  ObjectTemplate* nullreference = nullptr;
  Ref<SceneObject> afilliete;  // "World", found before the first frame

  // One template per palette entry, in lookup order.
  ObjectTemplate *branco = nullptr, *ciano10_07 = nullptr, *ciano10_05 = nullptr, *ciano10_03 = nullptr,
                 *ciano10_01 = nullptr, *ciano10_00 = nullptr;
  ObjectTemplate *ciano7_00 = nullptr, *ciano6_00 = nullptr, *ciano4_00 = nullptr, *ciano3_00 = nullptr,
                 *ciano2_00 = nullptr, *ciano1_00 = nullptr;
  ObjectTemplate *azul10_07 = nullptr, *azul10_05 = nullptr, *azul10_03 = nullptr, *azul10_01 = nullptr,
                 *azul10_00 = nullptr, *azul7_00 = nullptr;
  ObjectTemplate *azul6_00 = nullptr, *azul4_00 = nullptr, *azul3_00 = nullptr, *azul2_00 = nullptr,
                 *azul1_00 = nullptr, *verde10_07 = nullptr;
  ObjectTemplate *verde10_05 = nullptr, *verde10_03 = nullptr, *verde10_01 = nullptr, *verde10_00 = nullptr,
                 *verde7_00 = nullptr, *verde6_00 = nullptr;
  ObjectTemplate *verde4_00 = nullptr, *verde3_00 = nullptr, *verde2_00 = nullptr, *verde1_00 = nullptr,
                 *vermelho10_07 = nullptr, *vermelho10_05 = nullptr;
  ObjectTemplate *vermelho10_03 = nullptr, *vermelho10_01 = nullptr, *vermelho10_00 = nullptr,
                 *vermelho7_00 = nullptr, *vermelho6_00 = nullptr, *vermelho4_00 = nullptr;
  ObjectTemplate *vermelho3_00 = nullptr, *vermelho2_00 = nullptr, *vermelho1_00 = nullptr,
                 *amarelo10_07 = nullptr, *amarelo10_05 = nullptr, *amarelo10_03 = nullptr;
  ObjectTemplate *amarelo10_01 = nullptr, *amarelo10_00 = nullptr, *amarelo7_00 = nullptr,
                 *amarelo6_00 = nullptr, *amarelo4_00 = nullptr, *amarelo3_00 = nullptr;
  ObjectTemplate *amarelo2_00 = nullptr, *amarelo1_00 = nullptr, *roxo10_07 = nullptr, *roxo10_05 = nullptr,
                 *roxo10_03 = nullptr, *roxo10_01 = nullptr;
  ObjectTemplate *roxo10_00 = nullptr, *roxo7_00 = nullptr, *roxo6_00 = nullptr, *roxo4_00 = nullptr,
                 *roxo3_00 = nullptr, *roxo2_00 = nullptr;
  ObjectTemplate *roxo1_00 = nullptr, *preto = nullptr, *cinza90 = nullptr, *cinza70 = nullptr,
                 *cinza60 = nullptr, *cinza50 = nullptr;
  ObjectTemplate *cinza39 = nullptr, *cinza31 = nullptr, *cinza10 = nullptr, *cinza07 = nullptr;

  // One palette entry: its field name, its colour and the field holding its template.
  struct PaletteEntry {
    const char* name;
    uint8_t r, g, b;
    ObjectTemplate* LevelLoader::*slot;
  };
  static constexpr size_t kPaletteSize = 76;  // the entries of level/TilePalette.h
  // The palette in lookup order (alpha is 255 in every entry).
  static std::span<const PaletteEntry, kPaletteSize> palette();

  static void reflect(TypeBuilder<LevelLoader>& type);

  // The template of the first palette entry that matches `color` (channels in 0..1), or
  // `nullreference` when none does.
  ObjectTemplate* GetTileBasedOnColor(Color color) const;
  // The same lookup for a pixel's raw 8-bit channels.
  ObjectTemplate* GetTileBasedOnBytes(const uint8_t rgba[4]) const;

  // Builds the whole level under `afilliete`; returns false (after logging why) when the scene
  // is not set up to build one.
  bool BuildLevel();
  // The build's first pass: the template of every pixel of `levelTexture`, column by column
  // from the left, each column from the bottom up. False (after logging each palette entry that
  // is used without a template) when some pixel has none.
  bool pickTiles(std::vector<ObjectTemplate*>& tiles) const;

  // A level image larger than a level can be (every cell becomes a scene object), or without
  // pixels, is a content error of the scene that holds it.
  static constexpr int kMaxLevelSide = 256;
  void onCreate() override;
  // A level that cannot be built stops the scene with a content error naming what is missing.
  void onStart() override;
};

}  // namespace barn
