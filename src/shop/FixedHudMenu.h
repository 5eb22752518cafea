#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace barn {

// Fits the menu's scrolling panels (the level list, the selection screen's animal row and its
// four skin rows) to the screen: every panel takes the screen's width and each scrolling
// content is shortened by an amount chosen by the screen's height class. Runs before the first
// frame and again whenever the window changes size (from the contents' starting sizes); in a
// developer run F8 runs it once more on the current sizes, as a layout check. Sizes never go
// below 0.
class FixedHudMenu : public Component {
 public:
  Ref<RectTransform> rectTrasnformFases;
  Ref<RectTransform> rectTransformContenteFases;
  Ref<RectTransform> rectTrasnformLojaAnimals;
  Ref<RectTransform> rectTransformContenteAnimals;
  Ref<RectTransform> rectTrasnformSkinWubbo;
  Ref<RectTransform> rectTrasnformSkinZarela;
  Ref<RectTransform> rectTrasnformSkinNuvi;
  Ref<RectTransform> rectTrasnformSkinKestrum;
  Ref<RectTransform> ContentSkinWubbo;
  Ref<RectTransform> ContentSkinZarela;
  Ref<RectTransform> ContentSkinNuvi;
  Ref<RectTransform> ContentSkinKestrum;
  Vector2 resolution;  // screen width + 50, screen height + 35
  float valorSub = 0;  // height class: resolution height / 1000

  static void reflect(TypeBuilder<FixedHudMenu>& type);

  void onStart() override;
  void onUpdate() override;

  // The whole adaptation, on the current sizes.
  void Adapt();
  void AjusteBrocheRectTrasnformFases();
  void RectTrasnformShopAnimal();
  void RectTrasnformShopSkinsWubbo();
  void RectTrasnformShopSkinsKestrum();
  void RectTrasnformShopSkinsZarela();
  void RectTrasnformShopSkinsNuvi();
  void RectTransformScaleUp(SceneObject* myRect);
  void RectTransformScaleUp1_2(SceneObject* myRect);
  void RectTransformScaleDown(SceneObject* myRect);
  void RectTransformScale_08(SceneObject* myRect);

 private:
  void fitSkinPanel(RectTransform* panel, RectTransform* content);
  void rememberStartingSizes();
  void restoreStartingSizes();

  std::vector<std::pair<Ref<RectTransform>, Vector2>> startingSizes_;
  int adaptedWidth_ = 0;
  int adaptedHeight_ = 0;
};

}  // namespace barn
