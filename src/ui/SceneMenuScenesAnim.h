#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// The menu's play action: loads the level scene the menu worked out, in the background.
class SceneMenuScenesAnim : public Component {
 public:
  static void reflect(TypeBuilder<SceneMenuScenesAnim>& type);

  void ActiveNextScene();

 private:
  Sequence LoadNextScene();
};

}  // namespace barn
