#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// Sound hooks of the final scene: the animals' cheer and the stage-complete sound.
class ActiveSfxFinalScene : public Component {
 public:
  static void reflect(TypeBuilder<ActiveSfxFinalScene>& type);

  void ActiveSFXUhou();
  void ActiveSfxVictory();
};

}  // namespace barn
