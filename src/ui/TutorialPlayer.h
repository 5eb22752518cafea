#pragma once

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// The swipe tutorial on the animal: the comic starts it (its hints show); the hint changes once
// the animal leaves the starting row, and the tutorial ends at its first sideways move.
class TutorialPlayer : public Component {
 public:
  Ref<SceneObject> uiTutorial;
  Ref<Animator> anTutorial;
  Vector2 myPosition;
  Ref<SceneObject> desabledLoad;
  bool blActiveTutorial = false;
  bool blActiveTutorialOne = true;
  bool desabledTutorial = true;

  static void reflect(TypeBuilder<TutorialPlayer>& type);

  void ActiveTutorial();

  void onStart() override;
  void onUpdate() override;
};

}  // namespace barn
