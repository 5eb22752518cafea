#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// The end-of-game scene: uncovers it as it opens, and its return control covers it again and
// opens "MenuLoadScene" 1.5 s later.
class ManagerEndGameScene : public Component {
 public:
  Ref<SceneObject> goLoadAnim;
  Ref<Animator> loadAnim;

  static void reflect(TypeBuilder<ManagerEndGameScene>& type);

  void ValorLevelPersistReturn(int32_t persistLevel);

  void onCreate() override;

 private:
  Sequence ReturnToMenu();
  bool returning_ = false;
};

}  // namespace barn
