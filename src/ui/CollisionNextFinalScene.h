#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// The way out of the game's last level: the animal entering this trigger volume opens the final
// scene through the level's manager. Bullets and other bodies pass without effect, and the
// scene change is asked for once.
class CollisionNextFinalScene : public Component {
 public:
  static void reflect(TypeBuilder<CollisionNextFinalScene>&) {}
  void onTriggerEnter(Collider& other) override;

 private:
  bool entered_ = false;
};

}  // namespace barn
