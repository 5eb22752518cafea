/*
 * Keeps the animal row of the selection screen aligned. While active, every frame builds a
 * ScrollSlots from the borders and resting positions, lets it glide the scrollbar, and passes the
 * slot it reports to the skin menu.
 */
#include "shop/AlinhamentoTop.h"

#include "platform/core/Log.h"
#include "shop/ScrollSlots.h"
#include "shop/SkinMenuManager.h"

namespace barn {

void AlinhamentoTop::reflect(TypeBuilder<AlinhamentoTop>& type) {
  type.field("scrollBar", &AlinhamentoTop::scrollBar)
      .field("valorbetweenSkins", &AlinhamentoTop::valorbetweenSkins)
      .field("valorPosSkins", &AlinhamentoTop::valorPosSkins)
      .field("speedReturn", &AlinhamentoTop::speedReturn)
      .field("skinMenu", &AlinhamentoTop::skinMenu)
      .field("active", &AlinhamentoTop::active)
      .operation("BoolActive", &AlinhamentoTop::BoolActive);
}

void AlinhamentoTop::onStart() {
  // Checked once at start just to report a bad set-up; the per-frame path does not consult this
  // result.
  const std::string problem = ScrollSlots{valorbetweenSkins, valorPosSkins}.problem();
  if (!problem.empty())
    log().error("AlinhamentoTop on \"" + object().path() + "\": " + problem + "; the row stays put");
}

void AlinhamentoTop::onUpdate() {
  if (active) Betwem();
}

void AlinhamentoTop::Betwem() {
  Scrollbar* bar = scrollBar.get();
  if (!bar) return;
  // A finger on the bar holds the row; the animal under it is still the chosen one.
  const float step = bar->pressed() ? 0.0f : speedReturn;
  // A zero step stops the glide but not the slot callback, so the menu keeps following a dragged
  // row.
  ScrollSlots{valorbetweenSkins, valorPosSkins}.glide(*bar, step, [this](int slot) {
    if (SkinMenuManager* menu = skinMenu.get()) menu->SwitchValorSkin(slot);
  });
}

}  // namespace barn
