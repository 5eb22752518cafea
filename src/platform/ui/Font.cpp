/*
 * Turns UTF-8 text into glyph quads ready to draw. A font name is matched against an index of
 * installed files, the matching file is opened once and kept, and each face hands out one glyph
 * atlas per pixel size. The atlas rasterises a glyph when it is first asked for, so laying out
 * text is also what fills the atlas pages. Layout measures and breaks lines first, then places the
 * glyphs in a second pass. Cells are kept in page pixels and become texture coordinates on
 * request, because a page can still grow after a glyph is laid out.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

#include "platform/core/Log.h"

namespace barn {

// --- UTF-8 ---

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte with no lead before it matches no pattern and gets 0.
    int length = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xE  ? 3
                 : (byte >> 3) == 0x1E ? 4
                                       : 0;
    // The second test catches a sequence cut off by the end of the text, so the loop below cannot
    // read past it.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits; each continuation byte then adds six. For C3 A9 that is
    // 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = length == 1   ? byte
                  : length == 2 ? (byte & 0x1F)
                  : length == 3 ? (byte & 0x0F)
                                : (byte & 0x07);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips the lead byte only, so whatever follows gets its own chance: E2 41 gives U+FFFD and
      // then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(length);
  }
  return out;
}

// Writes the lead byte with the top bits, then six bits per continuation byte. U+20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Steps back over continuation bytes (10xxxxxx) to the byte that starts the character. With 61 C3
// A9 the index goes from 2 to 1, and the erase leaves "a".
void popLastCodePoint(std::string& text) {
  if (text.empty()) return;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
}

size_t codePointCount(std::string_view text) {
  return decodeUtf8(text).size();
}

// --- Font files ---

namespace {

// Files and requested names both go through here, which is what makes the loose matching work:
// "Comic Neue Bold" and "ComicNeue-Bold" both become "comicneuebold". The unsigned char casts are
// needed because the cctype functions are undefined for negative values.
std::string normaliseFontKey(std::string_view name) {
  std::string key;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool isFontExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf";
}

// The default face: a readable sans first, the rounded comic face otherwise.
constexpr const char* kDefaultFonts[] = {"DejaVuSans", "ComicNeue-Regular", "ComicNeue-Bold"};

}  // namespace

FontLibrary& FontLibrary::global() {
  static FontLibrary library;
  return library;
}

// Dropping the faces destroys their atlases too, so pointers and references obtained earlier
// through face() are invalid after this call. Missing fonts are reported afresh.
void FontLibrary::setSearchFolders(std::vector<std::string> folders) {
  folders_ = std::move(folders);
  indexed_ = false;
  byKey_.clear();
  faces_.clear();
  reportedMissing_.clear();
}

// Scans the folders once, on the first lookup. Fonts installed later are not noticed until
// setSearchFolders resets the index.
void FontLibrary::index() {
  if (indexed_) return;
  indexed_ = true;
  namespace fs = std::filesystem;
  for (const auto& folder : folders_) {
    // The error_code overloads keep an unreadable or absent folder from throwing; the scan goes on
    // with the next folder.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || !isFontExtension(it->path())) continue;
      std::string key = normaliseFontKey(it->path().stem().string());
      // emplace leaves an existing key alone.
      byKey_.emplace(key, it->path().string());  // the first folder wins
    }
  }
}

std::string FontLibrary::findFile(std::string_view name) {
  index();
  if (name.empty()) {
    for (const char* fallback : kDefaultFonts) {
      auto it = byKey_.find(normaliseFontKey(fallback));
      if (it != byKey_.end()) return it->second;
    }
    return {};
  }
  // The extension has to go before normalising, or "ComicNeue-Bold.otf" would become
  // "comicneueboldotf". Other suffixes stay, since a dot may be part of the name itself.
  std::string key = normaliseFontKey(std::filesystem::path(std::string(name)).extension() == ".ttf" ||
                                             std::filesystem::path(std::string(name)).extension() == ".otf"
                                         ? std::filesystem::path(std::string(name)).stem().string()
                                         : std::string(name));
  auto it = byKey_.find(key);
  if (it != byKey_.end()) return it->second;
  // "Comic Neue" names the family: take its regular face.
  it = byKey_.find(key + "regular");
  // For "Comic Neue" the key "comicneue" finds nothing and "comicneueregular" is tried.
  return it != byKey_.end() ? it->second : std::string();
}

// The library owns the returned face; callers only borrow it. An unknown name falls back to the
// default font, and nullptr remains for when there is no default or the file cannot be opened.
FontFace* FontLibrary::face(std::string_view name) {
  std::string file = findFile(name);
  if (file.empty() && !name.empty()) {
    if (!reportedMissing_[std::string(name)]) {
      reportedMissing_[std::string(name)] = true;
      log().warningf("Font '{}' is not installed; using the default font", name);
    }
    file = findFile("");
  }
  if (file.empty()) {
    // The empty key stands for "no font at all"; it cannot clash with the entries above, which are
    // made only for non-empty names.
    if (!reportedMissing_[""]) {
      reportedMissing_[""] = true;
      log().error("No font is installed (fonts-dejavu-core or fonts-comic-neue): text is not drawn");
    }
    return nullptr;
  }
  // Keyed by file, not by requested name, so different spellings of a font share one face and its
  // atlases.
  auto it = faces_.find(file);
  if (it != faces_.end()) return it->second.get();
  std::string error;
  auto opened = FontFace::open(file, &error);
  if (!opened) {
    // Only the message is suppressed from now on. The failure itself is not stored, so a later
    // call tries the file again.
    if (!reportedMissing_[file]) {
      reportedMissing_[file] = true;
      log().errorf("Font file '{}' cannot be used: {}", file, error);
    }
    return nullptr;
  }
  FontFace* face = opened.get();
  faces_.emplace(file, std::move(opened));
  return face;
}

// --- Faces ---

struct FontFace::Info {
  // Defined here so that the header does not need stb_truetype.
  stbtt_fontinfo font;
};

std::unique_ptr<FontFace> FontFace::open(const std::string& filePath, std::string* error) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot be read";
    return nullptr;
  }
  std::unique_ptr<FontFace> face(new FontFace());
  face->path_ = filePath;
  // stb_truetype does not copy the font: info_ points into data_, so these bytes must stay
  // unchanged and in place for as long as the face lives.
  face->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  face->info_ = std::make_unique<Info>();
  // An empty file takes the -1 path, so stb_truetype is not given a buffer without bytes.
  int offset = face->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info_->font, face->data_.data(), offset)) {
    if (error) *error = "not a TrueType or OpenType font";
    return nullptr;
  }
  return face;
}

// Must be defined where Info is complete, because the unique_ptr member deletes it.
FontFace::~FontFace() = default;

// Glyph index 0 is the font's "missing glyph" entry.
bool FontFace::hasGlyph(char32_t codePoint) const {
  return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codePoint)) != 0;
}

// Sizes outside 1 to 512 share the atlas of the nearest limit. The atlas sits behind a unique_ptr
// and keeps a reference to this face, which owns it and so outlives it.
GlyphAtlas& FontFace::atlas(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto& slot = atlases_[pixelSize];
  if (!slot) slot = std::make_unique<GlyphAtlas>(*this, pixelSize);
  return *slot;
}

// --- Atlas ---

namespace {
constexpr int kPageSize = 512;        // a page's width, and the height it grows to
constexpr int kFirstPageHeight = 64;  // a shelf or two of glyphs at the interface's sizes
}  // namespace

GlyphAtlas::GlyphAtlas(FontFace& face, int pixelSize) : face_(face), pixelSize_(pixelSize) {
  const stbtt_fontinfo& font = face_.info_->font;
  scale_ = stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  descent_ = static_cast<float>(descent) * scale_;
  // descent is negative in font units, so subtracting it adds to the height: 1900 - (-480) + 0 is
  // 2380 units, or 23.8 pixels at a scale of 0.01.
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale_;
  newPage();
}

void GlyphAtlas::newPage() {
  auto page = std::make_unique<Texture>(kPageSize, kFirstPageHeight, TextureFormat::Alpha8);  // clear
  page->setPath("generated/font-atlas");
  pages_.push_back(std::move(page));
  // Starting at 1 leaves an empty row and column at the page's edge. The pen and shelf describe
  // the last page only; earlier pages get no more glyphs.
  penX_ = 1;
  penY_ = 1;
  shelfHeight_ = 0;
}

// The returned reference stays valid while the atlas lives, since map nodes do not move and
// entries are not erased. A first request may grow the last page or add one.
const AtlasGlyph& GlyphAtlas::glyph(char32_t codePoint) {
  auto found = glyphs_.find(codePoint);
  if (found != glyphs_.end()) return found->second;

  const stbtt_fontinfo& font = face_.info_->font;
  AtlasGlyph g;
  int index = stbtt_FindGlyphIndex(&font, static_cast<int>(codePoint));
  // A missing glyph is not an early exit: index 0 is measured and drawn like the others.
  g.missing = index == 0;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * scale_;

  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font, index, scale_, scale_, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // Blank glyphs, and those 510 pixels or more in either direction, skip the packing. They keep
  // their advance, so the pen still moves past them.
  if (w > 0 && h > 0 && w < kPageSize - 2 && h < kPageSize - 2) {
    // Starts a new shelf above the tallest glyph of the current one. With penX_ 500 and w 20 the
    // glyph would need 521 of 512 columns; with penY_ 1 and a shelf height of 18, the pen moves to
    // row 20.
    if (penX_ + w + 1 > kPageSize) {
      penX_ = 1;
      penY_ += shelfHeight_ + 1;
      shelfHeight_ = 0;
    }
    // Checked after the shelf change, which may have raised penY_. On a new page the pen is back
    // at 1, so a glyph that passed the size test fits.
    if (penY_ + h + 1 > kPageSize) newPage();
    Texture& page = *pages_.back();
    // Doubles until the glyph fits: penY_ 60 and h 20 need 81 rows, so 64 becomes 128.
    if (penY_ + h + 1 > page.height()) {
      int height = page.height();
      while (height < penY_ + h + 1) height *= 2;
      page.growHeight(std::min(height, kPageSize));
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_MakeGlyphBitmap(&font, bitmap.data(), w, h, w, scale_, scale_, index);
    auto& pixels = page.mutablePixels();
    // stb writes rows top-down; the texture counts rows from the bottom.
    for (int row = 0; row < h; ++row) {
      // For h 10 and penY_ 1, bitmap row 0 goes to texture row 10 and bitmap row 9 to row 1.
      const size_t ty = static_cast<size_t>(penY_ + (h - 1 - row));
      std::memcpy(&pixels[ty * kPageSize + static_cast<size_t>(penX_)],
                  &bitmap[static_cast<size_t>(row) * static_cast<size_t>(w)], static_cast<size_t>(w));
    }
    g.rendered = true;
    g.page = static_cast<int>(pages_.size()) - 1;
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    g.offsetX = static_cast<float>(x0);
    // y1 is the bitmap's bottom edge: a "g" reaching three pixels below the baseline has y1 = 3
    // and offsetY = -3.
    g.offsetY = static_cast<float>(-y1);  // stb's y grows downwards
    g.cell = {static_cast<float>(penX_), static_cast<float>(penY_), g.width, g.height};
    // The extra pixel keeps neighbouring glyphs apart when the texture is filtered.
    penX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
  }
  // Glyphs without pixels are cached too, so they are measured once.
  return glyphs_.emplace(codePoint, g).first->second;
}

// The result holds only for the page's present height: a cell at y 32 has v 0.5 on a 64-row page
// and 0.25 once it has grown to 128. Work it out after the glyphs have been requested.
Rect GlyphAtlas::textureRect(int page, const Rect& cell) const {
  const Texture& texture = this->page(page);
  const float u = 1.0f / static_cast<float>(texture.width()), v = 1.0f / static_cast<float>(texture.height());
  return {cell.x * u, cell.y * v, cell.width * u, cell.height * v};
}

float GlyphAtlas::kerning(char32_t left, char32_t right) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face_.info_->font, static_cast<int>(left),
                                                          static_cast<int>(right))) *
         scale_;
}

// --- Layout ---

namespace {

struct Line {
  size_t begin = 0, end = 0;  // code point range, trailing spaces excluded from the width
  float width = 0;
};

// Line feeds are handled by the line breaker, and a no-break space does not count, so no line
// breaks at one.
bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

}  // namespace

TextLayout layoutText(GlyphAtlas& atlas, std::string_view text, Vector2 boxSize,
                      const TextLayoutOptions& options) {
  TextLayout out;
  std::vector<char32_t> cps = decodeUtf8(text);
  // Makes CR LF a single line break. It has to happen before penX is sized, as both are indexed
  // alike.
  std::erase(cps, U'\r');

  // Pen positions of every code point within its line, filled while breaking lines.
  std::vector<float> penX(cps.size(), 0.0f);
  std::vector<Line> lines;
  // An infinite width means the overflow test below never succeeds.
  const float maxWidth = options.wrap && boxSize.x > 0 ? boxSize.x : INFINITY;

  auto advanceOf = [&](size_t i) {
    float a = atlas.glyph(cps[i]).advance;
    // Kerning with the following character goes into this advance, so the next pen position
    // already includes it.
    if (i + 1 < cps.size()) a += atlas.kerning(cps[i], cps[i + 1]);
    return a;
  };

  size_t lineStart = 0;
  // The <= lets empty text, or text ending in a line feed, produce a final empty line. There is
  // therefore at least one line, which the height and caret calculations depend on.
  while (lineStart <= cps.size()) {
    Line line;
    line.begin = lineStart;
    float x = 0;
    size_t i = lineStart;
    size_t lastBreak = SIZE_MAX;  // index of the space after which the line may break
    bool ended = false;
    for (; i < cps.size(); ++i) {
      char32_t c = cps[i];
      if (c == U'\n') {
        line.end = i;
        lineStart = i + 1;
        ended = true;
        break;
      }
      float a = advanceOf(i);
      // Spaces may hang over the edge without causing a break. Requiring i > line.begin puts at
      // least one character on each wrapped line, so a very narrow box cannot stall the loop. With
      // 12-pixel advances and a width of 50, "ab cd" overflows at "d" (48 + 12) and breaks at the
      // space.
      if (!isSpace(c) && x + a > maxWidth && i > line.begin) {
        if (lastBreak != SIZE_MAX) {
          line.end = lastBreak;
          lineStart = lastBreak + 1;
        } else {
          // No space on this line to break at, so the word is split before the character that
          // overflows.
          line.end = i;
          lineStart = i;
        }
        // Skip the spaces that start the next line.
        while (lineStart < cps.size() && isSpace(cps[lineStart])) ++lineStart;
        ended = true;
        break;
      }
      if (isSpace(c)) lastBreak = i;
      // Characters carried over to the next line get their position overwritten when that line is
      // measured.
      penX[i] = x;
      x += a;
    }
    if (!ended) {
      line.end = cps.size();
      // One past the size ends the outer loop.
      lineStart = cps.size() + 1;
    }
    // The visible width ignores trailing spaces.
    size_t last = line.end;
    while (last > line.begin && isSpace(cps[last - 1])) --last;
    // Uses the plain advance, without kerning towards a character that is not part of the visible
    // line.
    line.width = last > line.begin ? penX[last - 1] + atlas.glyph(cps[last - 1]).advance : 0.0f;
    lines.push_back(line);
  }

  const float lineStep = atlas.lineHeight() * options.lineSpacing;
  // Three lines with a step of 24, ascent 19 and descent -5 give 2 * 24 + 24 = 72.
  const float blockHeight =
      static_cast<float>(lines.size() - 1) * lineStep + (atlas.ascent() - atlas.descent());
  out.lineCount = static_cast<int>(lines.size());
  out.height = blockHeight;

  // Relies on TextAlign listing three columns per row, top row first: MiddleRight is 5, giving
  // column 2 and row 1.
  int column = static_cast<int>(options.align) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(options.align) / 3;     // 0 top, 1 middle, 2 bottom
  // Height of the block's top edge above the box's bottom. For a box of 100 and a block of 40 it
  // is 100, 70 or 40. Text taller than the box is not cut; it spills over the edge away from its
  // alignment, or over both when centred.
  float top = row == 0 ? boxSize.y : row == 1 ? boxSize.y - (boxSize.y - blockHeight) * 0.5f : blockHeight;
  float firstBaseline = top - atlas.ascent();

  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    out.width = std::max(out.width, line.width);
    float startX = column == 0   ? 0.0f
                   : column == 1 ? (boxSize.x - line.width) * 0.5f
                                 : boxSize.x - line.width;
    float baseline = firstBaseline - static_cast<float>(l) * lineStep;
    // Whole pixels keep the glyphs crisp.
    startX = std::round(startX);
    baseline = std::round(baseline);
    for (size_t i = line.begin; i < line.end; ++i) {
      const AtlasGlyph& g = atlas.glyph(cps[i]);
      // Counted before the pixel test, so a missing character is reported even if its fallback has
      // nothing to draw.
      if (g.missing && !isSpace(cps[i])) ++out.missingGlyphs;
      if (!g.rendered) continue;
      LaidGlyph laid;
      laid.codePoint = cps[i];
      laid.line = static_cast<int>(l);
      laid.page = g.page;
      laid.rect = {startX + penX[i] + g.offsetX, baseline + g.offsetY, g.width, g.height};
      laid.cell = g.cell;
      laid.missing = g.missing;
      out.glyphs.push_back(laid);
    }
    if (l + 1 == lines.size()) {
      // Unlike line.width this includes trailing spaces, so the caret moves on when a space is
      // typed. On an empty last line it sits at the line's start.
      float endX = line.end > line.begin ? penX[line.end - 1] + atlas.glyph(cps[line.end - 1]).advance : 0.0f;
      out.caret = {startX + endX, baseline};
    }
  }
  out.caretHeight = atlas.ascent() - atlas.descent();
  return out;
}

}  // namespace barn
