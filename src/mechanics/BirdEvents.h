#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// A bird that flies up once when the player comes to rest beside it, and again only after the
// player has left and come back.
class BirdEvents : public Component {
 public:
  bool blCollisionPlayer = true;
  Ref<Animator> myAnimator;

  static void reflect(TypeBuilder<BirdEvents>& type);

  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace barn
