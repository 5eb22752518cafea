#include <algorithm>

#include "UiFixture.h"

namespace barn::uitest {
namespace {

TEST(Utf8Test, DecodesAccentsAndReplacesMalformedBytes) {
  EXPECT_EQ(decodeUtf8("ação"), (std::vector<char32_t>{U'a', U'ç', U'ã', U'o'}));
  EXPECT_EQ(decodeUtf8("\xC3"), (std::vector<char32_t>{0xFFFD}));              // cut short
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // overlong
  // Only the bad byte is replaced; the letters on both sides survive.
  EXPECT_EQ(decodeUtf8("a\xFFz"), (std::vector<char32_t>{U'a', 0xFFFD, U'z'}));
  // The accented letter takes two bytes, and both must go: removing one would leave a malformed
  // string.
  std::string s = "pé";
  popLastCodePoint(s);
  EXPECT_EQ(s, "p");
  std::string out;
  for (char32_t c : decodeUtf8("Olá 🐄")) appendUtf8(out, c);
  EXPECT_EQ(out, "Olá 🐄");
}

// A face from the system fonts; the tests need the Debian font packages of install-deps.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    face = FontLibrary::global().face("DejaVu Sans");
    // A skip in SetUp also keeps the test body from running, so the tests can use atlas without a
    // null check.
    if (!face) GTEST_SKIP() << "fonts-dejavu-core is not installed (tools/install-deps.sh installs it)";
    atlas = &face->atlas(32);
  }
  TextLayout layout(const std::string& text, Vector2 box, TextAlign align = TextAlign::UpperLeft,
                    bool wrap = true) {
    TextLayoutOptions options;
    options.align = align;
    options.wrap = wrap;
    return layoutText(*atlas, text, box, options);
  }
  // Smallest rect around the glyphs. The limits start inverted so that the first glyph replaces
  // them all, which means the layout must hold at least one glyph; an empty one would give a
  // negative size.
  static Rect bounds(const TextLayout& l) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& g : l.glyphs) {
      x0 = std::min(x0, g.rect.x);
      y0 = std::min(y0, g.rect.y);
      x1 = std::max(x1, g.rect.x + g.rect.width);
      y1 = std::max(y1, g.rect.y + g.rect.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  FontFace* face = nullptr;
  GlyphAtlas* atlas = nullptr;
};

TEST_F(TextLayoutTest, PortugueseAccentsHaveRealGlyphsInBothGameFonts) {
  const std::string accents = "ãâáàçéêíóôõúÃÇÉÔ";
  for (const char* fontName : {"DejaVu Sans", "Comic Neue Bold"}) {
    FontFace* f = FontLibrary::global().face(fontName);
    ASSERT_NE(f, nullptr) << fontName;
    GlyphAtlas& a = f->atlas(32);
    TextLayout l = layoutText(a, accents, {1000, 100}, {});
    EXPECT_EQ(l.missingGlyphs, 0) << fontName;
    ASSERT_EQ(l.glyphs.size(), decodeUtf8(accents).size()) << fontName;
    for (const LaidGlyph& g : l.glyphs) {
      // The glyph's atlas cell holds ink.
      const Texture& page = a.page(g.page);
      int x0 = static_cast<int>(g.cell.x);
      int y0 = static_cast<int>(g.cell.y);
      float ink = 0;
      for (int y = 0; y < static_cast<int>(g.rect.height); ++y)
        for (int x = 0; x < static_cast<int>(g.rect.width); ++x) ink += page.pixel(x0 + x, y0 + y).a;
      EXPECT_GT(ink, 5.0f) << fontName;
    }
    // An accented capital is taller than the bare letter: the accent is drawn, not dropped.
    GlyphAtlas& same = f->atlas(32);
    EXPECT_GT(same.glyph(U'Ã').height, same.glyph(U'A').height) << fontName;
  }
  // A character the font lacks is counted as drawn with the fallback box.
  EXPECT_EQ(layout("\u4E2D", {100, 100}).missingGlyphs, 1);
}

// A page starts low and grows upwards as glyphs arrive, each glyph keeping its cell and its
// pixels; texture coordinates follow the page's height; a full page is followed by another.
TEST_F(TextLayoutTest, AtlasPagesGrowUpwardsKeepingTheirGlyphs) {
  GlyphAtlas& grown = face->atlas(61);  // a size no other test asks for
  const AtlasGlyph first = grown.glyph(U'A');
  auto ink = [&grown](const AtlasGlyph& g) {
    float sum = 0;
    for (int y = 0; y < static_cast<int>(g.cell.height); ++y)
      for (int x = 0; x < static_cast<int>(g.cell.width); ++x)
        sum += grown.page(g.page).pixel(static_cast<int>(g.cell.x) + x, static_cast<int>(g.cell.y) + y).a;
    return sum;
  };
  const float firstInk = ink(first);
  const int firstHeight = grown.page(0).height();
  EXPECT_LT(firstHeight, 512);
  EXPECT_GT(firstInk, 5.0f);
  for (char32_t c = U'B'; c <= U'z'; ++c) grown.glyph(c);
  EXPECT_GT(grown.page(0).height(), firstHeight);
  EXPECT_EQ(ink(first), firstInk) << "the first glyph stays where it was drawn";
  const Rect uv = grown.textureRect(0, first.cell);
  EXPECT_FLOAT_EQ(uv.y, first.cell.y / static_cast<float>(grown.page(0).height()));
  EXPECT_FLOAT_EQ(uv.width, first.cell.width / 512.0f);

  for (char32_t c = 0x410; grown.pageCount() < 2 && c < 0x500; ++c) grown.glyph(c);  // Cyrillic
  ASSERT_EQ(grown.pageCount(), 2);
  EXPECT_EQ(grown.page(0).height(), 512) << "a page is full at its whole height";
  EXPECT_LT(grown.page(1).height(), 512);
  EXPECT_EQ(ink(first), firstInk);
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheBoxWidth) {
  TextLayout l = layout("Fazenda feliz das vacas", {160, 400});
  EXPECT_GE(l.lineCount, 3);
  // The limit is the box width of 160 plus one pixel of tolerance.
  for (const LaidGlyph& g : l.glyphs) EXPECT_LE(g.rect.x + g.rect.width, 161.0f);
  // Each line holds whole words: the letters of "feliz" share one line.
  std::vector<int> lines;
  for (const LaidGlyph& g : l.glyphs) lines.push_back(g.line);
  // "Fazenda" takes glyphs 0 to 6, so "feliz" takes 7 to 11.
  EXPECT_EQ(lines[7], lines[11]);  // 'f' and 'z' of "feliz" (spaces have no glyph)

  TextLayout unwrapped = layout("Fazenda feliz das vacas", {160, 400}, TextAlign::UpperLeft, false);
  EXPECT_EQ(unwrapped.lineCount, 1);
  EXPECT_GT(unwrapped.width, 160.0f);
}

TEST_F(TextLayoutTest, ExplicitBreaksAndOverlongWords) {
  EXPECT_EQ(layout("Nível\nMoedas", {1000, 400}).lineCount, 2);
  TextLayout l = layout("Supercalifragilístico", {100, 400});
  EXPECT_GE(l.lineCount, 3);
  // A word wider than the box is broken inside, and the glyph count below shows that no letter is
  // lost and no hyphen added.
  EXPECT_LE(l.width, 100.0f);
  EXPECT_EQ(l.glyphs.size(), decodeUtf8("Supercalifragilístico").size());
}

TEST_F(TextLayoutTest, AlignsInNineWays) {
  const Vector2 box{400, 200};
  TextLayout reference = layout("Olá", box);
  const float width = reference.width;
  struct Case {
    TextAlign align;
    // With a width of 60 in the box of 400, centred text starts at 170 and right-aligned text at
    // 340.
    float left;  // expected start of the line's advance box
    int row;     // 0 top, 1 middle, 2 bottom
  };
  const Case cases[] = {
      {TextAlign::UpperLeft, 0, 0},
      {TextAlign::UpperCenter, (400 - width) / 2, 0},
      {TextAlign::UpperRight, 400 - width, 0},
      {TextAlign::MiddleLeft, 0, 1},
      {TextAlign::MiddleCenter, (400 - width) / 2, 1},
      {TextAlign::MiddleRight, 400 - width, 1},
      {TextAlign::LowerLeft, 0, 2},
      {TextAlign::LowerCenter, (400 - width) / 2, 2},
      {TextAlign::LowerRight, 400 - width, 2},
  };
  // Height of one line; descent() counts as negative below the baseline, so subtracting it adds
  // its depth.
  const float lineBox = atlas->ascent() - atlas->descent();
  for (const Case& c : cases) {
    TextLayout l = layout("Olá", box, c.align);
    // Comparing with the upper-left layout cancels the gap between the line's start and the first
    // letter's ink.
    float shift = bounds(l).x - bounds(reference).x;
    EXPECT_NEAR(shift, c.left, 1.0f) << static_cast<int>(c.align);
    // The caret sits on the baseline: its height tells where the line's box is.
    float lineTop = l.caret.y + atlas->ascent();
    float expectedTop = c.row == 0 ? box.y : c.row == 1 ? box.y - (box.y - lineBox) / 2 : lineBox;
    EXPECT_NEAR(lineTop, expectedTop, 1.0f) << static_cast<int>(c.align);
  }
}

using TextComponentTest = UiFixture;

TEST_F(TextComponentTest, LabelDrawsGlyphQuadsFromItsAtlasInItsColour) {
  SceneObject& title = element(*canvasObject, "Title", {0, 0}, {400, 100});
  Text& text = title.addComponent<Text>();
  text.text = "Celeiro";
  text.fontSize = 40;
  text.color = Color(1, 0.8f, 0.2f);
  text.alignment = TextAlign::MiddleCenter;
  engine.frame(1.0f / 60.0f);
  if (!text.lastAtlas()) GTEST_SKIP() << "no system font installed";
  const auto& quads = engine.system<Overlay2D>()->quads();
  // One quad for each letter of "Celeiro".
  ASSERT_EQ(quads.size(), 7u);
  for (auto& q : quads) {
    EXPECT_EQ(q.texture, &text.lastAtlas()->page(0));
    EXPECT_EQ(q.color, Color(1, 0.8f, 0.2f));
    // The label is 400 wide and centred on a 540 wide screen, so it spans 270 - 200 = 70 to 270 +
    // 200 = 470.
    EXPECT_GE(q.rect.x, 70.0f);
    EXPECT_LE(q.rect.x + q.rect.width, 470.0f);
  }
  EXPECT_EQ(text.lastAtlas()->pixelSize(), 40);

  // Twice the screen: the label is rasterised at twice the size, not stretched.
  engine.screen().width = 1080;
  engine.screen().height = 1920;
  engine.frame(1.0f / 60.0f);
  EXPECT_EQ(text.lastAtlas()->pixelSize(), 80);

  // Outline and shadow draw copies beneath the letters.
  text.outline = true;
  text.shadow = true;
  engine.frame(1.0f / 60.0f);
  // Each of the 7 letters now takes ten quads, itself and nine copies. The last quad has the
  // text's own colour, since the copies must be drawn before the letters they lie under.
  EXPECT_EQ(engine.system<Overlay2D>()->quads().size(), 7u * 10u);
  EXPECT_EQ(engine.system<Overlay2D>()->quads().back().color, Color(1, 0.8f, 0.2f));
}

TEST_F(TextComponentTest, BestFitShrinksUntilTheTextFits) {
  SceneObject& label = element(*canvasObject, "Label", {0, 0}, {120, 40});
  Text& text = label.addComponent<Text>();
  text.text = "Moedas em dobro";
  text.fontSize = 40;
  text.bestFit = true;
  text.minSize = 8;
  engine.frame(1.0f / 60.0f);
  if (!text.lastAtlas()) GTEST_SKIP() << "no system font installed";
  // The set size of 40 is too large for this box, so a smaller atlas must have been chosen. The
  // height may exceed the box's 40 by one pixel for rounding.
  EXPECT_LT(text.lastAtlas()->pixelSize(), 40);
  EXPECT_LE(text.lastLayout().height, 41.0f);
}

TEST(FontLibraryTest, NamesMatchFilesLooselyAndMissingFontsFallBack) {
  Log::global().setEcho(false);
  FontLibrary& fonts = FontLibrary::global();
  std::string dejavu = fonts.findFile("DejaVu Sans");
  if (dejavu.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // Case, spaces and the file extension make no difference to the match.
  EXPECT_EQ(fonts.findFile("dejavusans"), dejavu);
  EXPECT_EQ(fonts.findFile("DejaVuSans.ttf"), dejavu);
  EXPECT_NE(fonts.findFile("Comic Neue"), "");  // the family name gives its regular face
  // findFile reports a miss as an empty string, whereas face() below falls back to another font
  // and logs it.
  EXPECT_EQ(fonts.findFile("No Such Font"), "");
  // Clearing the log first ties the message checked below to this lookup.
  Log::global().clear();
  EXPECT_NE(fonts.face("No Such Font"), nullptr);  // the default font stands in
  EXPECT_TRUE(Log::global().contains("Font 'No Such Font' is not installed"));
  // Opening a file by path has no such fallback and gives null.
  EXPECT_EQ(FontFace::open("/nonexistent/font.ttf"), nullptr);
}

}  // namespace
}  // namespace barn::uitest
