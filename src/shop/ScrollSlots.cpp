/*
 * Maps a scroll value to one of four slots and moves a bar towards its slot's resting position.
 * Each lookup and glide checks problem() first, so malformed borders or rests give slot 0 or no
 * movement and the fixed indexes stay in range.
 */
#include "shop/ScrollSlots.h"

#include "platform/ui/Controls.h"

namespace barn {

std::string ScrollSlots::problem() const {
  if (borders.size() != kSlots + 1) return "expected 5 slot borders, found " + std::to_string(borders.size());
  if (rests.size() != kSlots) return "expected 4 resting positions, found " + std::to_string(rests.size());
  // Written as a negated less-than, so equal borders and NaN are refused too.
  for (size_t i = 1; i < borders.size(); ++i)
    if (!(borders[i - 1] < borders[i])) return "the slot borders must go up";
  return {};
}

int ScrollSlots::slotOf(float value) const {
  if (!problem().empty()) return 0;
  for (int k = 1; k <= kSlots; ++k) {
    const bool last = k == kSlots;
    const float low = borders[static_cast<size_t>(k - 1)];
    const float high = borders[static_cast<size_t>(k)];
    // With borders 0, 0.25, 0.5, 0.75 and 1, the value 0.25 lies in slot 2 and 1 in slot 4.
    if (value >= low && (value < high || (last && value <= high))) return k;
  }
  return 0;
}

int ScrollSlots::middleSlotOf(float value) const {
  if (!problem().empty()) return 0;
  // Going down from the last slot, the first border at or below the value decides, so values
  // beyond either end still get a slot.
  for (int k = kSlots; k > 1; --k)
    if (value >= borders[static_cast<size_t>(k - 1)]) return k;
  return 1;
}

void ScrollSlots::glide(Scrollbar& bar, float step, const std::function<void(int)>& entered) const {
  if (!problem().empty()) return;
  for (int k = 1; k <= kSlots; ++k) {
    // A step that crosses into a later slot is followed by that slot's own step in the same call.
    if (slotOf(bar.value) != k) continue;
    if (entered) entered(k);
    const float low = borders[static_cast<size_t>(k - 1)];
    const float high = borders[static_cast<size_t>(k)];
    const float rest = rests[static_cast<size_t>(k - 1)];
    // The first slot also climbs from its very bottom; the last climbs up to its resting
    // position inclusive and falls from anywhere above it.
    bool climbs = false;
    if (k == 1)
      climbs = bar.value <= rest;
    else if (k == kSlots)
      climbs = bar.value > low && bar.value <= rest;
    else
      climbs = bar.value > low && bar.value < rest;
    if (climbs) bar.SetValue(bar.value + step);
    bool falls = false;
    if (k == 1)
      falls = bar.value > rest && bar.value < high;
    else if (k == kSlots)
      falls = bar.value > rest;
    else
      falls = bar.value > rest && bar.value <= high;
    if (falls) bar.SetValue(bar.value - step);
  }
}

}  // namespace barn
