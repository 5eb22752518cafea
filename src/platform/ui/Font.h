#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace barn {

// Decodes UTF-8 into code points. Malformed bytes read as U+FFFD, one per bad byte.
std::vector<char32_t> decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);
// Removes the last code point (not just the last byte) of a UTF-8 string.
void popLastCodePoint(std::string& text);
size_t codePointCount(std::string_view text);

// Where the game finds its fonts: the system's font folders (fonts come from Debian packages,
// never from the repository). Names are matched loosely against file names, ignoring case,
// spaces, dashes and the extension: "DejaVu Sans", "DejaVuSans", "Comic Neue Bold" and
// "ComicNeue-Bold.otf" all work.
class FontLibrary {
 public:
  static FontLibrary& global();

  // Folders searched, in order (default: /usr/share/fonts, /usr/local/share/fonts).
  void setSearchFolders(std::vector<std::string> folders);
  // The font file for a name ("" = the default font), or "" when none is installed.
  std::string findFile(std::string_view name);
  // The loaded face for a name ("" = default), or nullptr (logged once) when none is found.
  class FontFace* face(std::string_view name);

 private:
  void index();

  std::vector<std::string> folders_{"/usr/share/fonts", "/usr/local/share/fonts"};
  bool indexed_ = false;
  std::map<std::string, std::string> byKey_;  // normalised stem -> file path
  std::map<std::string, std::unique_ptr<FontFace>> faces_;
  std::map<std::string, bool> reportedMissing_;
};

// One glyph rasterised into an atlas page.
struct AtlasGlyph {
  bool rendered = false;  // false for glyphs without pixels (spaces)
  int page = 0;
  Rect cell;        // in the page, in pixels, y counted from the bottom row
  float width = 0;  // bitmap size in pixels
  float height = 0;
  float offsetX = 0;  // bitmap's lower-left corner relative to the pen on the baseline (y up)
  float offsetY = 0;
  float advance = 0;
  bool missing = false;  // the font has no glyph for the code point (the fallback box is drawn)
};

// Glyph bitmaps of one face at one pixel size, packed into coverage textures. A page starts a
// few rows high and grows upwards as glyphs arrive (most faces and sizes need only a few dozen
// glyphs); a full page is followed by another. The glyphs' cells stay where they are when a
// page grows, so texture coordinates are worked out from the page's size when drawn.
class GlyphAtlas {
 public:
  GlyphAtlas(class FontFace& face, int pixelSize);
  const AtlasGlyph& glyph(char32_t codePoint);
  float kerning(char32_t left, char32_t right) const;
  int pixelSize() const { return pixelSize_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative: below the baseline
  float lineHeight() const { return lineHeight_; }
  const Texture& page(int index) const { return *pages_[static_cast<size_t>(index)]; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // A cell of a page in texture coordinates, for the page as it is now.
  Rect textureRect(int page, const Rect& cell) const;

 private:
  void newPage();

  FontFace& face_;
  int pixelSize_;
  float scale_;
  float ascent_, descent_, lineHeight_;
  std::map<char32_t, AtlasGlyph> glyphs_;
  std::vector<std::unique_ptr<Texture>> pages_;
  int penX_ = 1, penY_ = 1, shelfHeight_ = 0;
};

// A font file opened with stb_truetype (TrueType and CFF OpenType outlines).
class FontFace {
 public:
  // Reads and opens the file; returns nullptr with a reason when it is not a usable font.
  static std::unique_ptr<FontFace> open(const std::string& filePath, std::string* error = nullptr);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& filePath() const { return path_; }
  bool hasGlyph(char32_t codePoint) const;
  // The atlas at a pixel size (the em size in screen pixels), made on first use.
  GlyphAtlas& atlas(int pixelSize);

 private:
  friend class GlyphAtlas;
  FontFace() = default;

  std::string path_;
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextLayoutOptions {
  TextAlign align = TextAlign::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

// A laid-out glyph: its quad relative to the box's lower-left corner, in atlas pixels (y up).
struct LaidGlyph {
  char32_t codePoint = 0;
  int line = 0;
  int page = 0;
  Rect rect;
  Rect cell;  // in the atlas page, in pixels (GlyphAtlas::textureRect)
  bool missing = false;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // only glyphs with pixels
  int lineCount = 0;
  int missingGlyphs = 0;  // code points drawn with the fallback box
  float width = 0;        // widest line
  float height = 0;       // from the first line's top to the last line's bottom
  Vector2 caret;          // the pen after the last character (on the baseline)
  float caretHeight = 0;
};

// Lays out UTF-8 text in a box of `boxSize` atlas pixels: explicit line breaks, word wrapping
// (a word longer than the line breaks between characters), kerning, alignment.
TextLayout layoutText(GlyphAtlas& atlas, std::string_view text, Vector2 boxSize,
                      const TextLayoutOptions& options);

}  // namespace barn
