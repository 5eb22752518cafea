#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// The credits' animation hooks: the credits show their button, then the restart panel.
class FinalGameCredits : public Component {
 public:
  Ref<SceneObject> painelRestartGame;
  Ref<SceneObject> desabledButton;

  static void reflect(TypeBuilder<FinalGameCredits>& type);

  void ActiveButton();
  void ActivePainel();
};

}  // namespace barn
