#pragma once

#include <functional>
#include <string>
#include <vector>

namespace barn {

class Scrollbar;

// The four slots of a selection row (the animal row, a skin row) along its scroll value: slot
// k (1 to 4) runs from border b(k-1) up to b(k), the last one up to and including b4 so that a
// row pushed to its very end still lies in a slot. Each slot has a resting position p(k-1).
struct ScrollSlots {
  static constexpr int kSlots = 4;

  std::vector<float> borders;  // b0 < b1 < b2 < b3 < b4
  std::vector<float> rests;    // p0 .. p3

  // Empty when the row is usable, else what is wrong with it.
  std::string problem() const;
  // The slot of `value` (1 to 4), 0 outside every slot.
  int slotOf(float value) const;
  // The slot shown in the middle: like slotOf, but everything from b3 up is the last slot and
  // everything below b1 the first.
  int middleSlotOf(float value) const;
  // One frame of gliding towards the resting position of the slot the value lies in, by
  // `step`: the slots are visited in order, each reading the bar's value afresh and stepping it
  // up, then down. `entered`, when given, is told each slot the value is found in.
  void glide(Scrollbar& bar, float step, const std::function<void(int)>& entered = nullptr) const;
};

}  // namespace barn
