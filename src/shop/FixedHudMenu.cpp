/*
 * Resizes the menu's panels and scrolling contents to the window. Adapt stores the window size,
 * derives resolution and the height class valorSub, and then runs one step per panel, so the steps
 * depend on values it has just set. Panels receive absolute sizes, but contents are shortened by
 * subtraction from whatever size they have. The starting sizes must therefore be remembered before
 * the first Adapt and put back before a later one, which onStart and the resize check in onUpdate
 * do.
 */
#include "shop/FixedHudMenu.h"

#include <algorithm>

#include "platform/runtime/Engine.h"

namespace barn {

namespace {

// The floor at 0 keeps a content narrower than the cut from getting a negative width: 1000
// shortened by 1600 gives 0.
void shortenWidth(RectTransform* rect, float by) {
  if (rect) rect->sizeDelta.x = std::max(0.0f, rect->sizeDelta.x - by);
}

void shortenHeight(RectTransform* rect, float by) {
  if (rect) rect->sizeDelta.y = std::max(0.0f, rect->sizeDelta.y - by);
}

// The scale operations take the element's object, as a control's binding names it.
void scale(SceneObject* object, float uniform) {
  if (RectTransform* rect = object ? object->getComponent<RectTransform>() : nullptr) rect->SetScale(uniform);
}

}  // namespace

void FixedHudMenu::reflect(TypeBuilder<FixedHudMenu>& type) {
  type.field("rectTrasnformFases", &FixedHudMenu::rectTrasnformFases)
      .field("rectTransformContenteFases", &FixedHudMenu::rectTransformContenteFases)
      .field("rectTrasnformLojaAnimals", &FixedHudMenu::rectTrasnformLojaAnimals)
      .field("rectTransformContenteAnimals", &FixedHudMenu::rectTransformContenteAnimals)
      .field("rectTrasnformSkinWubbo", &FixedHudMenu::rectTrasnformSkinWubbo)
      .field("rectTrasnformSkinZarela", &FixedHudMenu::rectTrasnformSkinZarela)
      .field("rectTrasnformSkinNuvi", &FixedHudMenu::rectTrasnformSkinNuvi)
      .field("rectTrasnformSkinKestrum", &FixedHudMenu::rectTrasnformSkinKestrum)
      .field("ContentSkinWubbo", &FixedHudMenu::ContentSkinWubbo)
      .field("ContentSkinZarela", &FixedHudMenu::ContentSkinZarela)
      .field("ContentSkinNuvi", &FixedHudMenu::ContentSkinNuvi)
      .field("ContentSkinKestrum", &FixedHudMenu::ContentSkinKestrum)
      .operation("RectTransformScaleUp", &FixedHudMenu::RectTransformScaleUp)
      .operation("RectTransformScaleUp1_2", &FixedHudMenu::RectTransformScaleUp1_2)
      .operation("RectTransformScaleDown", &FixedHudMenu::RectTransformScaleDown)
      .operation("RectTransformScale_08", &FixedHudMenu::RectTransformScale_08);
}

void FixedHudMenu::onStart() {
  // Must run before Adapt, or the shortened sizes would be kept as the starting ones.
  rememberStartingSizes();
  Adapt();
}

void FixedHudMenu::onUpdate() {
  const Screen& screen = engine().screen();
  // Adapt records the size it worked for, so this holds once per change and not in each frame.
  if (screen.width != adaptedWidth_ || screen.height != adaptedHeight_) {
    // A new window size starts from the contents' first sizes, so resizing never adds up.
    restoreStartingSizes();
    Adapt();
  }
  // Nothing is restored here, so each press cuts again: a width of 5000 in the 1900 class goes to
  // 3100, then 1200.
  if (engine().settings().developer && engine().input().keyDown("F8")) Adapt();
}

void FixedHudMenu::rememberStartingSizes() {
  startingSizes_.clear();
  // Panels are not kept, as their sizes are set outright and not shortened.
  for (const Ref<RectTransform>* rect :
       {&rectTransformContenteFases, &rectTransformContenteAnimals, &ContentSkinWubbo, &ContentSkinKestrum,
        &ContentSkinZarela, &ContentSkinNuvi})
    if (*rect) startingSizes_.emplace_back(*rect, (*rect)->sizeDelta);
}

void FixedHudMenu::restoreStartingSizes() {
  for (auto& [rect, size] : startingSizes_)
    if (rect) rect->sizeDelta = size;
}

void FixedHudMenu::Adapt() {
  const Screen& screen = engine().screen();
  adaptedWidth_ = screen.width;
  adaptedHeight_ = screen.height;
  // A 1920 by 1080 window gives 1970 by 1115 and a valorSub of 1.115.
  resolution = {static_cast<float>(screen.width) + 50, static_cast<float>(screen.height) + 35};
  valorSub = resolution.y / 1000;
  AjusteBrocheRectTrasnformFases();
  RectTrasnformShopAnimal();
  RectTrasnformShopSkinsWubbo();
  RectTrasnformShopSkinsKestrum();
  RectTrasnformShopSkinsZarela();
  RectTrasnformShopSkinsNuvi();
}

void FixedHudMenu::AjusteBrocheRectTrasnformFases() {
  if (RectTransform* panel = rectTrasnformFases.get()) panel->sizeDelta = resolution;
  // At 1.115 the list loses 700 in height; at 965 pixels or less valorSub is at most 1 and it
  // loses 1200; from 1.5 up it keeps its height.
  if (valorSub <= 1)
    shortenHeight(rectTransformContenteFases.get(), 1200);
  else if (valorSub < 1.5f)
    shortenHeight(rectTransformContenteFases.get(), 700);
}

void FixedHudMenu::RectTrasnformShopAnimal() {
  RectTransform* content = rectTransformContenteAnimals.get();
  // Taking 50 off undoes what Adapt added, so the panel is as wide as the screen: 1970 gives 1920.
  if (RectTransform* panel = rectTrasnformLojaAnimals.get())
    panel->sizeDelta = {std::max(0.0f, resolution.x - 50),
                        content ? content->sizeDelta.y : panel->sizeDelta.y};
  if (valorSub <= 1)
    shortenWidth(content, 2700);
  else if (valorSub <= 1.4f)
    shortenWidth(content, 1900);
  else if (valorSub <= 2.2f)
    shortenWidth(content, 1000);
}

// Uses the same height classes as the animal row with smaller cuts: 1080 pixels take 1200 off,
// 1440 pixels (1.475) take 600, and above 2.2 nothing is cut.
void FixedHudMenu::fitSkinPanel(RectTransform* panel, RectTransform* content) {
  if (panel) panel->sizeDelta.x = std::max(0.0f, resolution.x - 50);
  if (valorSub <= 1)
    shortenWidth(content, 1600);
  else if (valorSub <= 1.4f)
    shortenWidth(content, 1200);
  else if (valorSub <= 2.2f)
    shortenWidth(content, 600);
}

void FixedHudMenu::RectTrasnformShopSkinsWubbo() {
  fitSkinPanel(rectTrasnformSkinWubbo.get(), ContentSkinWubbo.get());
}

void FixedHudMenu::RectTrasnformShopSkinsKestrum() {
  fitSkinPanel(rectTrasnformSkinKestrum.get(), ContentSkinKestrum.get());
}

void FixedHudMenu::RectTrasnformShopSkinsZarela() {
  fitSkinPanel(rectTrasnformSkinZarela.get(), ContentSkinZarela.get());
}

void FixedHudMenu::RectTrasnformShopSkinsNuvi() {
  fitSkinPanel(rectTrasnformSkinNuvi.get(), ContentSkinNuvi.get());
}

void FixedHudMenu::RectTransformScaleUp(SceneObject* myRect) {
  scale(myRect, 1.05f);
}

void FixedHudMenu::RectTransformScaleUp1_2(SceneObject* myRect) {
  scale(myRect, 1.15f);
}

void FixedHudMenu::RectTransformScaleDown(SceneObject* myRect) {
  scale(myRect, 1.0f);
}

void FixedHudMenu::RectTransformScale_08(SceneObject* myRect) {
  scale(myRect, 0.95f);
}

}  // namespace barn
