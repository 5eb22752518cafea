#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// The menu's play action: loads the level scene the menu worked out, in the background.
class SceneMenuScenesAnim : public Component {
 public:
  static void reflect(TypeBuilder<SceneMenuScenesAnim>& type);

  // Starts the load once: a second press of play (or a level tapped) while the first load runs
  // is ignored, so the scene the player asked for first is the one that opens.
  void ActiveNextScene();
  bool loading() const { return loading_; }

 private:
  Sequence LoadNextScene();
  bool loading_ = false;
};

}  // namespace barn
