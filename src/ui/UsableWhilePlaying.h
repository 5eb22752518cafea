#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// Keeps the control on its object usable only while the level is being played: not while it is
// paused (a panel is open, a cutscene runs) and not once it has ended (won or lost), so that a
// restart never cuts into a panel or into what a win or a death does next.
class UsableWhilePlaying : public Component {
 public:
  static void reflect(TypeBuilder<UsableWhilePlaying>&) {}

  void onStart() override;
  void onUpdate() override;

 private:
  void Refresh();
};

}  // namespace barn
