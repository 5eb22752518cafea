#pragma once

#include <cstdint>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class TutorialPlayer;

// The comic strip over a level: the level waits paused while its panels are read one press of
// the next button at a time; its end (after the last panel or from a skip button) plays the
// loading screen, takes the comic away, starts the swipe tutorial and resumes the level.
class HQAnimFather : public Component {
 public:
  static inline Ref<HQAnimFather> instance;

  std::vector<Ref<Animator>> anims;
  Ref<Animator> animLoadScene;
  Ref<SceneObject> buttonEnabled;
  Ref<SceneObject> hQDesabled;
  Ref<SceneObject> buttonSkipEnabled;
  Ref<SceneObject> button2SkipEnabled;
  Ref<TutorialPlayer> tutorialPlayer;
  int32_t valorAnim = 0;

  static void reflect(TypeBuilder<HQAnimFather>& type);

  void ButtonNextAnim();
  void EndAnim();
  bool ending() const { return ending_; }

  void onStart() override;

 private:
  Sequence FinishComic();
  bool ending_ = false;
};

}  // namespace barn
