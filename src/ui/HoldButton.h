#pragma once

#include "platform/ui/Controls.h"

namespace barn {

// A button that also acts while it is held: its press bindings run when a finger goes down on
// it, its release bindings when that finger is lifted (inside or not), the touch is cancelled or
// the button goes away. A tap still clicks. The shop's arrows scroll the card row this way.
class HoldButton : public Button {
 public:
  UiEvent<void> onPress;
  UiEvent<void> onRelease;

  const char* kind() const override { return "HoldButton"; }
  std::string bindingDescription() const override;
  void pointerDown(Vector2 position, const Rect& screenRect) override;
  void pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) override;
  void onDisable() override;

  static void reflect(TypeBuilder<HoldButton>& t) {
    reflectSelectable(t);
    t.field("onClick", inherited<HoldButton>(&Button::onClick))
        .field("onPress", &HoldButton::onPress)
        .field("onRelease", &HoldButton::onRelease);
  }

 private:
  bool holding_ = false;
};

}  // namespace barn
