/*
 * Places a row of content by its scroll bar's value.
 */
#include "ui/ScrollContentFollow.h"

#include <algorithm>

namespace barn {

void ScrollContentFollow::reflect(TypeBuilder<ScrollContentFollow>& type) {
  type.field("scrollBar", &ScrollContentFollow::scrollBar)
      .field("content", &ScrollContentFollow::content)
      .field("firstCentre", &ScrollContentFollow::firstCentre)
      .field("lastCentre", &ScrollContentFollow::lastCentre);
}

void ScrollContentFollow::follow() {
  Scrollbar* bar = scrollBar.get();
  RectTransform* row = content.get();
  if (!bar || !row) return;
  const float value = std::clamp(bar->value, 0.0f, 1.0f);
  const float centre = firstCentre + (lastCentre - firstCentre) * value;
  // With a 900 wide row, centres 0.25 and 0.75 and value 0.5, the centre is 0.5 and x becomes
  // -450.
  row->anchoredPosition.x = -centre * std::max(row->sizeDelta.x, 0.0f);
}

}  // namespace barn
