/*
 * Turns interface rectangles, pictures and labels into flat textured quads on the screen. A
 * rectangle is resolved from its parent's by anchors, pivot and offset, and the canvas scale turns
 * canvas units into pixels. During drawing, an image or text reads the placement the layout gave
 * it, builds quads in pixels, colours them through drawColor() and hands them to UiDrawList::add,
 * which crops them to the mask. Quads are appended in call order, so shadows and outlines go in
 * before the letters they lie behind. Text also keeps its last layout and caret, which are read
 * after the draw.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/runtime/Engine.h"

namespace barn {

// --- Rect transforms and canvases ---

Rect RectTransform::rectIn(const Rect& parent) const {
  // The anchors mark out a span inside the parent, and sizeDelta is added to it. With a parent 200
  // wide, anchors 0 and 1, pivot 0.5, sizeDelta -20 and no offset, the span is 0..200, the width
  // 180, the pivot point 100 and the left edge 100 - 90 = 10.
  float minX = parent.x + anchorMin.x * parent.width;
  float maxX = parent.x + anchorMax.x * parent.width;
  float minY = parent.y + anchorMin.y * parent.height;
  float maxY = parent.y + anchorMax.y * parent.height;
  float width = maxX - minX + sizeDelta.x;
  float height = maxY - minY + sizeDelta.y;
  // The pivot point is taken on the anchors' span, not on the final width, so a change of
  // sizeDelta grows the rectangle around that point instead of moving it.
  float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

Vector2 RectTransform::sizeIn(Vector2 parentSize) const {
  // The parent's corner can be zero because position has no part in the size.
  Rect r = rectIn({0, 0, parentSize.x, parentSize.y});
  return {r.width, r.height};
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size, Vector2 parentSize) {
  // Solves the width formula of rectIn for sizeDelta: a size of 180 in a parent of 200 with
  // anchors 0 and 1 stores -20. An axis other than 0 is taken as height. The result holds for this
  // parentSize only, so stretched anchors need a new call when the parent changes.
  if (axis == 0)
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parentSize.x;
  else
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parentSize.y;
}

void RectTransform::SetScale(float uniform) {
  transform().setLocalScale({uniform, uniform, uniform});
}

namespace {

// Matches either the whole vector ("pivot" with two values) or one axis ("pivot.x" with one).
// Returns false with the target untouched for another name, another axis letter or too few values,
// so the caller can try its next property.
bool setVector2(std::string_view property, std::string_view name, Vector2& target, const float* v,
                int count) {
  if (property == name && count >= 2) {
    target = {v[0], v[1]};
    return true;
  }
  if (count >= 1 && property.size() == name.size() + 2 && property.substr(0, name.size()) == name &&
      property[name.size()] == '.') {
    char axis = property.back();
    if (axis == 'x') target.x = v[0];
    if (axis == 'y') target.y = v[0];
    return axis == 'x' || axis == 'y';
  }
  return false;
}

}  // namespace

bool RectTransform::setAnimatedProperty(std::string_view property, const float* v, int count) {
  if (setVector2(property, "anchoredPosition", anchoredPosition, v, count) ||
      setVector2(property, "sizeDelta", sizeDelta, v, count) ||
      setVector2(property, "anchorMin", anchorMin, v, count) ||
      setVector2(property, "anchorMax", anchorMax, v, count) ||
      setVector2(property, "pivot", pivot, v, count))
    return true;
  // One value scales all three axes, two leave the depth scale as it was, three or more set each
  // axis.
  if (property == "scale" && count >= 1) {
    Vector3 s = transform().localScale();
    if (count == 1)
      s = {v[0], v[0], v[0]};
    else if (count == 2)
      s = {v[0], v[1], s.z};
    else
      s = {v[0], v[1], v[2]};
    transform().setLocalScale(s);
    return true;
  }
  return false;
}

float Canvas::scaleFor(float screenWidth, float screenHeight) const {
  // A reference side of zero or less would break the divisions below, so it falls back to the
  // fixed factor, and a factor that is not positive becomes 1. The layout divides the screen size
  // by this result, hence the small lower bounds further down.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
      referenceResolution.y <= 0)
    return scaleFactor > 0 ? scaleFactor : 1.0f;
  float sx = screenWidth / referenceResolution.x;
  float sy = screenHeight / referenceResolution.y;
  // The smaller ratio keeps the whole reference area on screen: 1080 x 1200 against 540 x 960
  // gives 2 and 1.25, so 1.25 is used.
  if (scaleMode == CanvasScaleMode::ScaleToFit) return std::max(std::min(sx, sy), 1e-4f);
  float m = clamp01(matchWidthOrHeight);
  // Blending the logarithms makes doubling and halving cancel out: ratios 2 and 0.5 with m = 0.5
  // give 2^0 = 1, where a plain average would give 1.25. The inner bounds keep the logarithm away
  // from zero.
  return std::max(std::exp2(std::log2(std::max(sx, 1e-4f)) * (1 - m) + std::log2(std::max(sy, 1e-4f)) * m),
                  1e-4f);
}

// --- Drawing helpers ---

Rect intersect(const Rect& a, const Rect& b) {
  // Rectangles that do not overlap give a width or height of zero, not a negative one, and callers
  // test for that.
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiDrawList::add(OverlayQuad quad, const UiPlacement& placement, const Rect* extraClip) {
  // Leaves out what cannot be seen, and also keeps zero out of the divisions by the quad's size
  // below.
  if (quad.rect.width <= 0 || quad.rect.height <= 0 || quad.color.a <= 0) return;
  bool clip = placement.clipped || extraClip;
  if (clip) {
    // Without a mask, extraClip must be set, or this branch would not have been entered. With
    // both, the quad has to lie inside both.
    Rect c = placement.clipped ? placement.clip : *extraClip;
    if (placement.clipped && extraClip) c = intersect(c, *extraClip);
    Rect cut = intersect(quad.rect, c);
    if (cut.width <= 0 || cut.height <= 0) return;
    if (!(cut == quad.rect)) {
      // Crop the texture region in proportion, so the renderer needs no scissor.
      float u0 = quad.uv.x + (cut.x - quad.rect.x) / quad.rect.width * quad.uv.width;
      float v0 = quad.uv.y + (cut.y - quad.rect.y) / quad.rect.height * quad.uv.height;
      // For a quad from 0 to 100 showing the full texture, cut to 25..75, the region starts at
      // 0.25 and is 0.5 wide. The rectangle is replaced last because these ratios need its uncut
      // size.
      quad.uv = {u0, v0, quad.uv.width * cut.width / quad.rect.width,
                 quad.uv.height * cut.height / quad.rect.height};
      quad.rect = cut;
    }
  }
  quads_.push_back(quad);
}

Color Graphic::drawColor() const {
  // The control's values are multiplied in at draw time and not stored in color, so releasing a
  // button or switching a toggle leaves the graphic's own colour intact.
  return {color.r * controlTint.r, color.g * controlTint.g, color.b * controlTint.b,
          color.a * controlTint.a * controlAlpha};
}

bool Graphic::setAnimatedProperty(std::string_view property, const float* v, int count) {
  if (property == "color" && count >= 3) {
    // Three values leave the alpha alone, so a colour track can run beside an "alpha" track.
    color = {v[0], v[1], v[2], count >= 4 ? v[3] : color.a};
    return true;
  }
  if (property == "alpha" && count >= 1) {
    color.a = v[0];
    return true;
  }
  return false;
}

// --- Images ---

const Texture& roundedRectTexture(int radius) {
  // Entries are not removed, and each texture sits behind its own pointer, so references and quads
  // that point to a mask stay valid while the map grows.
  static std::map<int, std::unique_ptr<Texture>> cache;
  radius = std::clamp(radius, 1, 128);
  auto& slot = cache[radius];
  if (slot) return *slot;
  // Four quarter circles around a 2-pixel opaque cross, so nine slices can stretch it.
  int size = radius * 2 + 2;
  slot = std::make_unique<Texture>(size, size);
  slot->setPath("generated/rounded-rect");
  float r = static_cast<float>(radius);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // Clamps the pixel's centre to the nearest corner circle's centre. Between the corners the
      // clamp changes nothing, the distance on that axis is zero, and the cross comes out opaque.
      float cx = px < r ? r : (px > static_cast<float>(size) - r ? static_cast<float>(size) - r : px);
      float cy = py < r ? r : (py > static_cast<float>(size) - r ? static_cast<float>(size) - r : py);
      float distance = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
      // Gives the rim a soft edge one pixel wide: coverage is 1 up to r - 0.5, one half at r and 0
      // from r + 0.5.
      float coverage = std::clamp(r - distance + 0.5f, 0.0f, 1.0f);
      slot->setPixel(x, y, Color(1, 1, 1, coverage));
    }
  return *slot;
}

void Image::onCreate() {
  if (nativeSize) SetNativeSize();
}

void Image::SetNativeSize() {
  // Without a sprite or a RectTransform the size stays as it is. The pixels go into sizeDelta, so
  // they are the exact size only where the anchors coincide; otherwise the anchors' span is added.
  if (!sprite) return;
  if (auto* rect = getComponent<RectTransform>())
    rect->sizeDelta = {static_cast<float>(sprite->width()), static_cast<float>(sprite->height())};
}

bool Image::setAnimatedProperty(std::string_view property, const float* v, int count) {
  if (property == "fillAmount" && count >= 1) {
    fillAmount = clamp01(v[0]);
    return true;
  }
  return Graphic::setAnimatedProperty(property, v, count);
}

void Image::draw(UiDrawList& list, const UiPlacement& placement) {
  Color c = drawColor();
  const Rect& r = placement.screen;
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;

  Rect fill;
  const Rect* fillClip = nullptr;
  // A fill cuts the picture through an extra clip and does not squeeze it. The pointer stays null
  // without a fill, so add() then applies the mask alone.
  if (fillMethod != ImageFill::None) {
    // Clamped again because fillAmount is a public field and can be set without SetFillAmount.
    float f = clamp01(fillAmount);
    if (f <= 0) return;
    fill = r;
    if (fillMethod == ImageFill::Horizontal) {
      fill.width = r.width * f;
      // From the far side the strip is moved as well: a quarter of a 200 wide rectangle at 0 is 50
      // wide and starts at 150.
      if (fillOrigin == 1) fill.x = r.x + r.width - fill.width;
    } else {
      fill.height = r.height * f;
      if (fillOrigin == 1) fill.y = r.y + r.height - fill.height;
    }
    fillClip = &fill;
  }

  if (sprite) {
    Rect rect = r;
    if (preserveAspect && sprite->width() > 0 && sprite->height() > 0) {
      float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
      // A rectangle wider than the picture limits the height, otherwise the width does. A 2:1
      // sprite in 100 x 100 becomes 100 x 50, moved up by 25 to sit in the middle.
      if (r.width / r.height > aspect) {
        rect.width = r.height * aspect;
        rect.x = r.x + (r.width - rect.width) * 0.5f;
      } else {
        rect.height = r.width / aspect;
        rect.y = r.y + (r.height - rect.height) * 0.5f;
      }
    }
    OverlayQuad quad;
    quad.rect = rect;
    quad.color = c;
    quad.texture = sprite;
    list.add(quad, placement, fillClip);
    return;
  }

  // The radius in pixels stops at half the side, so opposite corners meet without overlapping:
  // radius 20 at scale 2 in a width of 60 gives 30, not 40. Corners under half a pixel are drawn
  // as a plain quad.
  float rx = std::min(cornerRadius * placement.scaleX, r.width * 0.5f);
  float ry = std::min(cornerRadius * placement.scaleY, r.height * 0.5f);
  if (cornerRadius <= 0 || rx < 0.5f || ry < 0.5f) {
    OverlayQuad quad;
    quad.rect = r;
    quad.color = c;
    list.add(quad, placement, fillClip);
    return;
  }
  // Nine slices of the generated mask: corners keep their shape, edges and middle stretch.
  int texRadius = std::clamp(static_cast<int>(std::lround(std::max(rx, ry))), 1, 64);
  const Texture& mask = roundedRectTexture(texRadius);
  float size = static_cast<float>(mask.width());
  // The cuts in the texture fall on both sides of its 2-pixel cross: radius 8 gives a mask 18
  // wide, cut at 8/18 and 10/18. The mask's radius stops at 64, and larger corners stretch it.
  float uvEdge[4] = {0, static_cast<float>(texRadius) / size, static_cast<float>(texRadius + 2) / size, 1};
  float xs[4] = {r.x, r.x + rx, r.x + r.width - rx, r.x + r.width};
  float ys[4] = {r.y, r.y + ry, r.y + r.height - ry, r.y + r.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      OverlayQuad quad;
      // When the corners meet, the middle slices have no width or height and add() drops them.
      quad.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      quad.uv = {uvEdge[i], uvEdge[j], uvEdge[i + 1] - uvEdge[i], uvEdge[j + 1] - uvEdge[j]};
      quad.color = c;
      quad.texture = &mask;
      list.add(quad, placement, fillClip);
    }
}

// --- Text ---

bool Text::layoutFor(const UiPlacement& placement, TextLayout& out, GlyphAtlas*& atlas, Vector2& scale) {
  FontFace* face = FontLibrary::global().face(font);
  if (!face || placement.canvasScale <= 0) return false;
  // Divides out the canvas scale to leave the object's own scale. Only the canvas scale picks the
  // glyph size, so an animated object stretches its glyphs and does not ask for a new atlas at
  // each step.
  float objectScaleX = placement.scaleX / placement.canvasScale;
  float objectScaleY = placement.scaleY / placement.canvasScale;
  if (objectScaleX == 0 || objectScaleY == 0) return false;

  TextLayoutOptions options;
  options.align = alignment;
  options.wrap = wrap;
  options.lineSpacing = lineSpacing;

  // Each call overwrites atlas, scale and out together, so the last call decides what the caller
  // gets. Size 15 at canvas scale 1.5 wants 22.5 pixels, takes the 23 atlas and shrinks it by k =
  // 22.5 / 23.
  auto layoutAt = [&](float size) {
    float wanted = size * placement.canvasScale;
    int pixels = std::max(1, static_cast<int>(std::lround(wanted)));
    atlas = &face->atlas(pixels);
    float k = wanted / static_cast<float>(pixels);
    scale = {objectScaleX * k, objectScaleY * k};
    // The box is brought into atlas pixels, the units in which layoutText measures glyphs.
    Vector2 box{placement.screen.width / std::fabs(scale.x), placement.screen.height / std::fabs(scale.y)};
    out = layoutText(*atlas, text, box, options);
    // Half a pixel of slack absorbs rounding. Width counts only without wrapping, since wrapped
    // lines are broken to the box.
    return out.height <= box.y + 0.5f && (wrap || out.width <= box.x + 0.5f);
  };

  float size = std::max(fontSize, 1.0f);
  bool fits = layoutAt(size);
  if (!bestFit || fits) return true;
  // The largest whole size from minSize up that fits, found by halving.
  int low = static_cast<int>(std::ceil(std::clamp(minSize, 1.0f, size)));
  int high = static_cast<int>(size) - 1;
  // Stays at the lower bound when no size fits, so the text then overflows at that size. With size
  // 24, minSize 10 and 17 the largest that fits, the loop tries 16, 20, 18 and 17.
  int best = low;
  while (low <= high) {
    int middle = (low + high) / 2;
    if (layoutAt(static_cast<float>(middle))) {
      best = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // The last size tried may be one that failed, so the chosen one is laid out again to leave
  // matching results.
  layoutAt(static_cast<float>(best));
  return true;
}

void Text::draw(UiDrawList& list, const UiPlacement& placement) {
  Vector2 scale;
  GlyphAtlas* atlas = nullptr;
  // On failure the layout, atlas and caret of the previous draw stay in place.
  if (!layoutFor(placement, lastLayout_, atlas, scale)) return;
  lastAtlas_ = atlas;
  const Rect& r = placement.screen;
  caret_ = {r.x + lastLayout_.caret.x * scale.x, r.y + (lastLayout_.caret.y + atlas->descent()) * scale.y};
  caretHeight_ = lastLayout_.caretHeight * scale.y;

  Color main = drawColor();
  // Shadow and outline fade with the text and its control but keep their own colours; the
  // control's tint reaches them through its alpha alone.
  float alphaFactor = controlTint.a * controlAlpha;
  // Appends the whole text once, shifted by an offset in screen pixels. A colour without alpha
  // skips the pass.
  auto emit = [&](Vector2 offset, Color c) {
    if (c.a <= 0) return;
    for (const LaidGlyph& g : lastLayout_.glyphs) {
      OverlayQuad quad;
      quad.rect = {r.x + g.rect.x * scale.x + offset.x, r.y + g.rect.y * scale.y + offset.y,
                   g.rect.width * scale.x, g.rect.height * scale.y};
      quad.uv = atlas->textureRect(g.page, g.cell);
      quad.color = c;
      quad.texture = &atlas->page(g.page);
      list.add(quad, placement);
    }
  };
  if (shadow) {
    Color c = shadowColor;
    c.a *= color.a * alphaFactor;
    emit({shadowOffset.x * placement.scaleX, shadowOffset.y * placement.scaleY}, c);
  }
  if (outline && outlineWidth > 0) {
    Color c = outlineColor;
    c.a *= color.a * alphaFactor;
    float ox = outlineWidth * placement.scaleX, oy = outlineWidth * placement.scaleY;
    // The outline is eight shifted copies of the text. The diagonals use 0.7, so their length is
    // about 1, like the straight ones.
    static constexpr float kDirections[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                                {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    for (auto& d : kDirections) emit({d[0] * ox, d[1] * oy}, c);
  }
  emit({0, 0}, main);
}

}  // namespace barn
