#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// A pickup that hides itself when the player enters it; what it gives is the player's business.
class Collectables : public Component {
 public:
  static void reflect(TypeBuilder<Collectables>&) {}
  void onTriggerEnter(Collider& other) override;
};

}  // namespace barn
