#pragma once

#include <string>
#include <vector>

#include "platform/render/Overlay2D.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace barn {

// Where the layout put an interface object this frame.
struct UiPlacement {
  Rect screen;       // screen pixels, y up
  float scaleX = 1;  // canvas units to screen pixels, the object's scale included
  float scaleY = 1;
  float canvasScale = 1;  // canvas units to screen pixels, without the objects' scales
  bool clipped = false;   // a mask above clips it to `clip`
  Rect clip;
};

// Collects the quads of one frame, clipping them to the current mask.
class UiDrawList {
 public:
  explicit UiDrawList(std::vector<OverlayQuad>& quads) : quads_(quads) {}
  // Adds a quad clipped to the placement's mask (and to `extraClip` when given).
  void add(OverlayQuad quad, const UiPlacement& placement, const Rect* extraClip = nullptr);

 private:
  std::vector<OverlayQuad>& quads_;
};

Rect intersect(const Rect& a, const Rect& b);

// Something the interface draws: a colour, whether it catches touches, and the tint and
// visibility a control gives it.
class Graphic : public UiElement {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // Set by controls: the state tint (a button's pressed colour) and visibility (a toggle's mark).
  Color controlTint = Color::white();
  float controlAlpha = 1.0f;

  Color drawColor() const;
  virtual void draw(UiDrawList& list, const UiPlacement& placement) = 0;
  bool setAnimatedProperty(std::string_view property, const float* values, int count) override;

  void SetAlpha(float alpha) { color.a = alpha; }
};

enum class ImageFill { None, Horizontal, Vertical };

template <>
struct EnumNames<ImageFill> {
  static constexpr std::array<std::pair<const char*, int>, 3> names{
      {{"none", 0}, {"horizontal", 1}, {"vertical", 2}}};
};

// A picture or a plain coloured rectangle, with optional rounded corners (plain rectangles)
// and a horizontal or vertical fill (progress bars, timers).
class Image : public Graphic {
 public:
  Texture* sprite = nullptr;
  bool preserveAspect = false;
  bool nativeSize = false;  // take the sprite's size in pixels when the image starts
  float cornerRadius = 0;   // canvas units; plain rectangles only
  ImageFill fillMethod = ImageFill::None;
  float fillAmount = 1.0f;  // 0..1
  int fillOrigin = 0;       // 0 fills from the left/bottom, 1 from the right/top

  void onCreate() override;
  void SetNativeSize();
  void SetFillAmount(float amount) { fillAmount = clamp01(amount); }
  void SetSprite(Texture* texture) { sprite = texture; }
  void draw(UiDrawList& list, const UiPlacement& placement) override;
  bool setAnimatedProperty(std::string_view property, const float* values, int count) override;

  static void reflect(TypeBuilder<Image>& t) {
    t.field("color", inherited<Image>(&Image::color))
        .field("raycastTarget", inherited<Image>(&Image::raycastTarget))
        .field("sprite", &Image::sprite)
        .field("preserveAspect", &Image::preserveAspect)
        .field("nativeSize", &Image::nativeSize)
        .field("cornerRadius", &Image::cornerRadius)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("fillOrigin", &Image::fillOrigin)
        .operation("SetNativeSize", &Image::SetNativeSize)
        .operation("SetFillAmount", &Image::SetFillAmount)
        .operation("SetSprite", &Image::SetSprite)
        .operation("SetAlpha", static_cast<void (Image::*)(float)>(&Image::SetAlpha));
  }
};

// The white rounded-rectangle mask for a corner radius in pixels (generated once per radius).
const Texture& roundedRectTexture(int radiusPixels);

template <>
struct EnumNames<TextAlign> {
  static constexpr std::array<std::pair<const char*, int>, 9> names{{{"upperLeft", 0},
                                                                     {"upperCenter", 1},
                                                                     {"upperRight", 2},
                                                                     {"middleLeft", 3},
                                                                     {"middleCenter", 4},
                                                                     {"middleRight", 5},
                                                                     {"lowerLeft", 6},
                                                                     {"lowerCenter", 7},
                                                                     {"lowerRight", 8}}};
};

// A text label: UTF-8, a system font found by name, a size in canvas units, alignment,
// wrapping, optional best fit, outline and shadow.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  std::string font;  // "" = the default font; e.g. "Comic Neue Bold", "DejaVu Sans"
  float fontSize = 24;
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;
  bool bestFit = false;  // shrink (down to minSize) until the text fits its rectangle
  float minSize = 10;
  bool outline = false;
  Color outlineColor = Color::black();
  float outlineWidth = 2;  // canvas units
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vector2 shadowOffset{2, -2};

  void SetText(std::string value) { text = std::move(value); }
  void draw(UiDrawList& list, const UiPlacement& placement) override;

  // The layout of the last draw (atlas pixels of `lastAtlas`), for tests and the input caret.
  const TextLayout& lastLayout() const { return lastLayout_; }
  GlyphAtlas* lastAtlas() const { return lastAtlas_; }
  // Lays the text out for a rectangle of `placement`; returns false when no font is available.
  // `scale` receives atlas pixels to screen pixels.
  bool layoutFor(const UiPlacement& placement, TextLayout& out, GlyphAtlas*& atlas, Vector2& scale);
  // The caret after the last character: its lower end and height in screen pixels (after a draw).
  Vector2 caretPosition() const { return caret_; }
  float caretHeight() const { return caretHeight_; }

  static void reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("color", inherited<Text>(&Text::color))
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth)
        .field("shadow", &Text::shadow)
        .field("shadowColor", &Text::shadowColor)
        .field("shadowOffset", &Text::shadowOffset)
        .field("raycastTarget", inherited<Text>(&Text::raycastTarget))
        .operation("SetText", &Text::SetText)
        .operation("SetAlpha", static_cast<void (Text::*)(float)>(&Text::SetAlpha));
  }

 private:
  TextLayout lastLayout_;
  GlyphAtlas* lastAtlas_ = nullptr;
  Vector2 caret_;
  float caretHeight_ = 0;
};

}  // namespace barn
