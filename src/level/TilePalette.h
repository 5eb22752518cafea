#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace barn {

// The colours level images are painted with: 76 opaque entries, each named after the level
// loader's field that holds its template. Shared by the loader and the level tool so a level
// image and the scene that builds it always agree on a colour.
struct PaletteColour {
  const char* name;
  uint8_t r, g, b;  // alpha is 255 in every entry
};

inline constexpr size_t kTilePaletteSize = 76;

// In the loader's lookup order: white, the cyan, blue, green, red, yellow and magenta hues
// (each from the palest to the darkest), black, then the greys.
inline constexpr std::array<PaletteColour, kTilePaletteSize> kTilePalette{{
    {"branco", 255, 255, 255},        {"ciano10_07", 200, 255, 255},
    {"ciano10_05", 150, 255, 255},    {"ciano10_03", 100, 255, 255},
    {"ciano10_01", 50, 255, 255},     {"ciano10_00", 0, 255, 255},
    {"ciano7_00", 0, 200, 200},       {"ciano6_00", 0, 170, 170},
    {"ciano4_00", 0, 120, 120},       {"ciano3_00", 0, 100, 100},
    {"ciano2_00", 0, 70, 70},         {"ciano1_00", 0, 35, 35},
    {"azul10_07", 200, 200, 255},     {"azul10_05", 150, 150, 255},
    {"azul10_03", 100, 100, 255},     {"azul10_01", 50, 50, 255},
    {"azul10_00", 0, 0, 255},         {"azul7_00", 0, 0, 200},
    {"azul6_00", 0, 0, 170},          {"azul4_00", 0, 0, 120},
    {"azul3_00", 0, 0, 100},          {"azul2_00", 0, 0, 70},
    {"azul1_00", 0, 0, 35},           {"verde10_07", 200, 255, 200},
    {"verde10_05", 150, 255, 150},    {"verde10_03", 100, 255, 100},
    {"verde10_01", 50, 255, 50},      {"verde10_00", 0, 255, 0},
    {"verde7_00", 0, 200, 0},         {"verde6_00", 0, 170, 0},
    {"verde4_00", 0, 120, 0},         {"verde3_00", 0, 100, 0},
    {"verde2_00", 0, 70, 0},          {"verde1_00", 0, 35, 0},
    {"vermelho10_07", 255, 200, 200}, {"vermelho10_05", 255, 150, 150},
    {"vermelho10_03", 255, 100, 100}, {"vermelho10_01", 255, 50, 50},
    {"vermelho10_00", 255, 0, 0},     {"vermelho7_00", 200, 0, 0},
    {"vermelho6_00", 170, 0, 0},      {"vermelho4_00", 120, 0, 0},
    {"vermelho3_00", 100, 0, 0},      {"vermelho2_00", 70, 0, 0},
    {"vermelho1_00", 35, 0, 0},       {"amarelo10_07", 255, 255, 200},
    {"amarelo10_05", 255, 255, 150},  {"amarelo10_03", 255, 255, 100},
    {"amarelo10_01", 255, 255, 50},   {"amarelo10_00", 255, 255, 0},
    {"amarelo7_00", 200, 200, 0},     {"amarelo6_00", 170, 170, 0},
    {"amarelo4_00", 120, 120, 0},     {"amarelo3_00", 100, 100, 0},
    {"amarelo2_00", 70, 70, 0},       {"amarelo1_00", 35, 35, 0},
    {"roxo10_07", 255, 200, 255},     {"roxo10_05", 255, 150, 255},
    {"roxo10_03", 255, 100, 255},     {"roxo10_01", 255, 50, 255},
    {"roxo10_00", 255, 0, 255},       {"roxo7_00", 200, 0, 200},
    {"roxo6_00", 170, 0, 170},        {"roxo4_00", 120, 0, 120},
    {"roxo3_00", 100, 0, 100},        {"roxo2_00", 70, 0, 70},
    {"roxo1_00", 35, 0, 35},          {"preto", 0, 0, 0},
    {"cinza90", 230, 230, 230},       {"cinza70", 200, 200, 200},
    {"cinza60", 170, 170, 170},       {"cinza50", 140, 140, 140},
    {"cinza39", 100, 100, 100},       {"cinza31", 80, 80, 80},
    {"cinza10", 50, 50, 50},          {"cinza07", 20, 20, 20},
}};

// The position of the entry called `name` in the palette, or -1 when it has none.
constexpr int paletteIndexOf(std::string_view name) {
  for (size_t i = 0; i < kTilePalette.size(); ++i)
    if (name == kTilePalette[i].name) return static_cast<int>(i);
  return -1;
}

}  // namespace barn
