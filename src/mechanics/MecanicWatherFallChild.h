#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class MecanicWatherFall;

// The safe zone of a waterfall (usually its hay bale): while the animal is inside this object's
// trigger volume, the water of the parent does not kill it.
class MecanicWatherFallChild : public Component {
 public:
  Ref<MecanicWatherFall> myMecanics;

  static void reflect(TypeBuilder<MecanicWatherFallChild>& type);

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace barn
