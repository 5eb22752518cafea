#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// A reflector: receives a cannon's blade and sends it back (the blade does the moving; the
// reflector plays its receiving and returning animations).
class RelectCannon : public Component {
 public:
  Ref<Animator> myAnim;

  static void reflect(TypeBuilder<RelectCannon>& type);

  void onStart() override;

  void StartActiveColision(float time) { startSequence(ActiveColision(time)); }
  void ActiveColisionMetod(float time) { StartActiveColision(time); }

 private:
  Sequence ActiveColision(float time);
};

}  // namespace barn
