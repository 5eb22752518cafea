/*
 * Runs one row of skin pictures from the value of its scroll bar. In each frame of a live row, a
 * released bar with activeTouch set first glides towards a resting position, then ScaleUpdate
 * reads the bar's new value to find the middle slot and updates pictures, texts and selectedSkin.
 * ScrollSlots supplies the slot arithmetic and reports a row it cannot use, which then neither
 * glides nor changes its selection.
 */
#include "shop/LojaRise.h"

#include "platform/core/Log.h"
#include "shop/ScrollSlots.h"

namespace barn {

namespace {

ScrollSlots slotsOf(const LojaRise& row) {
  return ScrollSlots{row.valorbetweenSkins, row.valorPosSkins};
}

// The pointer refers into the vector, so it holds only until that vector changes; a bad index
// gives null.
template <class T>
const T* entry(const std::vector<T>& items, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<size_t>(index)];
}

}  // namespace

void LojaRise::reflect(TypeBuilder<LojaRise>& type) {
  type.field("scrollBar", &LojaRise::scrollBar)
      .field("skinsRect", &LojaRise::skinsRect)
      .field("valorPosSkins", &LojaRise::valorPosSkins)
      .field("valorbetweenSkins", &LojaRise::valorbetweenSkins)
      .field("speedReturn", &LojaRise::speedReturn)
      .field("nameSkins", &LojaRise::nameSkins)
      .field("frasesSkins", &LojaRise::frasesSkins)
      .field("textName", &LojaRise::textName)
      .field("textFrase", &LojaRise::textFrase)
      .field("selectAnimal", &LojaRise::selectAnimal)
      .field("selectedSkin", &LojaRise::selectedSkin)
      .field("activeTouch", &LojaRise::activeTouch)
      .operation("BoolTouchActive", &LojaRise::BoolTouchActive)
      .operation("ScaleImagesShop", &LojaRise::ScaleImagesShop)
      .operation("ScaleText", &LojaRise::ScaleText)
      .operation("ActiveSelection", &LojaRise::ActiveSelection);
}

void LojaRise::onStart() {
  const std::string problem = slotsOf(*this).problem();
  if (!problem.empty())
    log().error("LojaRise on \"" + object().path() + "\": " + problem + "; the row stays put");
  ScaleImagesShop(0);
}

void LojaRise::onUpdate() {
  if (!selectAnimal) return;
  // A row glides only once it is let go: the finger on its bar keeps it where it is.
  if (activeTouch && !(scrollBar && scrollBar->pressed())) BetweenValorsSkins();
  ScaleUpdate();
}

void LojaRise::BetweenValorsSkins() {
  if (Scrollbar* bar = scrollBar.get()) slotsOf(*this).glide(*bar, speedReturn);
}

void LojaRise::ScaleUpdate() {
  Scrollbar* bar = scrollBar.get();
  if (!bar) return;
  const int slot = slotsOf(*this).middleSlotOf(bar->value);
  // Slot 0 means the borders or resting positions are unusable.
  if (slot == 0) return;
  // Slots count from 1 and the lists from 0: slot 3 grows picture 2 and leaves selectedSkin at 3.
  ScaleImagesShop(slot - 1);
  ScaleText(slot - 1);
  selectedSkin = slot;
}

void LojaRise::ScaleImagesShop(int32_t skinScale) {
  for (size_t i = 0; i < skinsRect.size(); ++i) {
    RectTransform* picture = skinsRect[i].get();
    if (!picture) continue;
    Transform& place = picture->transform();
    if (static_cast<int32_t>(i) != skinScale) {
      place.setLocalScale(Vector3::one());
      continue;
    }
    const Vector3 scale = place.localScale();
    // One call adds 0.01, so growing from 1 to 1.3 takes about 30 frames; the others drop to 1 at
    // once.
    if (scale.x < 1.3f) place.setLocalScale({scale.x + 0.01f, scale.y + 0.01f, 1.3f});
  }
}

// A missing name or phrase leaves the previous text standing.
void LojaRise::ScaleText(int32_t skinText) {
  if (const std::string* name = entry(nameSkins, skinText); name && textName) textName->text = *name;
  if (const std::string* phrase = entry(frasesSkins, skinText); phrase && textFrase)
    textFrase->text = *phrase;
}

}  // namespace barn
