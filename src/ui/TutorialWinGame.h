#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// The goal of the tutorial level: the animal reaching it ends the level and, a second later
// (counted in fixed steps), the chooser of what to play next shows.
class TutorialWinGame : public Component {
 public:
  Ref<Animator> animNextFases;
  Ref<SceneObject> choseFase;
  bool activeNextFase = false;
  float stopWatchFasesTime = 0;

  static void reflect(TypeBuilder<TutorialWinGame>& type);

  void onTriggerEnter(Collider& other) override;
  void onUpdate() override;

 private:
  bool reached_ = false;
};

}  // namespace barn
