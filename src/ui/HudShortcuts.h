#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Button;

// The HUD's keys on a desktop: Escape closes the front-most open panel (the shop's pop-up, the
// shop, else the settings) or opens the settings, R restarts the sub-stage. A key presses the button a tap
// would press, and only when a tap could reach it: never under a panel, a pop-up or a disabled state, and
// never while a text field takes the keys.
class HudShortcuts : public Component {
 public:
  Ref<Button> settingsButton;
  Ref<Button> settingsCloseButton;
  Ref<Button> shopCloseButton;
  Ref<Button> shopPopUpCloseButton;
  Ref<Button> restartButton;

  static void reflect(TypeBuilder<HudShortcuts>& type);

  void onUpdate() override;

 private:
  // Presses `button` if a tap on it would reach it; true when it did.
  bool PressIfReachable(Button* button);
};

}  // namespace barn
