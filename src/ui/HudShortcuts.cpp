/*
 * Turns the Escape and R keys into presses of HUD buttons, each put through the same test of reach
 * that a tap would face.
 */
#include "ui/HudShortcuts.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"

namespace barn {

void HudShortcuts::reflect(TypeBuilder<HudShortcuts>& type) {
  type.field("settingsButton", &HudShortcuts::settingsButton)
      .field("settingsCloseButton", &HudShortcuts::settingsCloseButton)
      .field("shopCloseButton", &HudShortcuts::shopCloseButton)
      .field("shopPopUpCloseButton", &HudShortcuts::shopPopUpCloseButton)
      .field("restartButton", &HudShortcuts::restartButton);
}

void HudShortcuts::onUpdate() {
  const Input& input = engine().input();
  if (const UiSystem* ui = engine().system<UiSystem>(); ui && ui->textInputActive()) return;
  if (input.keyDown("Escape")) {
    // The front-most panel closes first; with none open the settings open.
    if (!PressIfReachable(shopPopUpCloseButton.get()) && !PressIfReachable(shopCloseButton.get()) &&
        !PressIfReachable(settingsCloseButton.get()))
      PressIfReachable(settingsButton.get());
  }
  if (input.keyDown("R")) PressIfReachable(restartButton.get());
}

// A null or unreachable button gives false, which lets the Escape chain try its next candidate.
// The first true ends the chain, so with the shop's pop-up open over the shop one key press closes
// the pop-up only.
bool HudShortcuts::PressIfReachable(Button* button) {
  if (!button || !UiSystem::tapReaches(engine(), *button)) return false;
  button->Press();
  return true;
}

}  // namespace barn
