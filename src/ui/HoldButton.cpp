/*
 * Sends a press and a release event around the base button's own touch handling. One flag,
 * holding_, pairs them: whichever of lift, cancel or disable comes first clears it, so a press
 * gets a single release.
 */
#include "ui/HoldButton.h"

namespace barn {

std::string HoldButton::bindingDescription() const {
  std::string out = onClick.describe();
  for (const auto& [label, event] : {std::pair{"pressed: ", &onPress}, std::pair{"released: ", &onRelease}})
    if (!event->bindings.empty()) out += (out.empty() ? "" : "; ") + std::string(label) + event->describe();
  return out;
}

void HoldButton::pointerDown(Vector2 position, const Rect& screenRect) {
  Button::pointerDown(position, screenRect);
  // An unusable button never starts a hold, so its later pointerUp sends no release.
  if (!usable()) return;
  holding_ = true;
  onPress.invoke();
}

void HoldButton::pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) {
  Button::pointerUp(position, screenRect, inside, cancelled);
  if (!holding_) return;
  holding_ = false;
  onRelease.invoke();
}

// A held button that goes away (its panel closed) lets go, so nothing keeps acting.
void HoldButton::onDisable() {
  if (!holding_) return;
  holding_ = false;
  pressed_ = false;
  onRelease.invoke();
}

}  // namespace barn
