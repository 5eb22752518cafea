#pragma once

#include <string_view>

#include "platform/animation/Animatable.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

// A base-class member seen as a member of the derived type, for TypeBuilder<Derived>::field.
template <class Derived, class M, class Base>
constexpr M Derived::*inherited(M Base::*member) {
  return static_cast<M Derived::*>(member);
}

// Base of the interface's components. Animation tracks on interface properties ("color",
// "alpha", "anchoredPosition", "sizeDelta", "scale", "fillAmount"...) reach them as Animatable.
class UiElement : public Component, public Animatable {
 public:
  bool setAnimatedProperty(std::string_view /*property*/, const float* /*values*/, int /*count*/) override {
    return false;
  }
  // Called before every layout pass, so an element may place its parts (a scroll bar its handle).
  virtual void prepareLayout() {}
};

// The rectangle of an interface object inside its parent's rectangle, in canvas units:
// anchors (fractions of the parent's rectangle) with a pivot, a position of the pivot
// relative to the anchors, and a size added to the anchors' span. Scale and the active flag
// come from the object's Transform and active flag.
class RectTransform : public UiElement {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // This rectangle (lower-left corner and size) given the parent's, both in the parent's units.
  Rect rectIn(const Rect& parent) const;
  // The size the rectangle takes inside a parent of the given size.
  Vector2 sizeIn(Vector2 parentSize) const;
  // Sets the size along one axis whatever the anchors (0 = width, 1 = height).
  void setSizeWithCurrentAnchors(int axis, float size, Vector2 parentSize);

  void SetScale(float uniform);  // local scale on all three axes
  bool setAnimatedProperty(std::string_view property, const float* values, int count) override;

  static void reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .operation("SetScale", &RectTransform::SetScale);
  }
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleToFit, MatchWidthOrHeight };

template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::array<std::pair<const char*, int>, 3> names{
      {{"constantPixelSize", 0}, {"scaleToFit", 1}, {"matchWidthOrHeight", 2}}};
};

// The root of an interface tree. The canvas covers the whole screen; its children are laid
// out in canvas units, which become screen pixels through the scale factor: with a
// reference resolution of 540 x 960 and "scaleToFit", a 1080 x 1920 screen doubles
// everything. Canvases draw in sortOrder (then scene order), each over the 3D view.
class Canvas : public UiElement {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleToFit;
  Vector2 referenceResolution{540, 960};
  // For matchWidthOrHeight: 0 follows the width, 1 the height, in between a blend.
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f;  // for constantPixelSize
  int sortOrder = 0;

  // Canvas units to screen pixels on a screen of the given size.
  float scaleFor(float screenWidth, float screenHeight) const;

  void onCreate() override;

  static void reflect(TypeBuilder<Canvas>& t) {
    t.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortOrder", &Canvas::sortOrder);
  }
};

// Clips the drawing and the touches of its children to its own rectangle (scrolling lists).
class RectMask : public UiElement {
 public:
  static void reflect(TypeBuilder<RectMask>&) {}
};

}  // namespace barn
