#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class SawHandler;

// A spinning blade that runs along its handler's loop while the level runs and it is switched
// on; deadly through the "Damage" tag of its body. In hard mode it is faster by its own factor.
class SawBehaviour : public Component {
 public:
  Ref<SawHandler> myHandler;
  Ref<Animator> myAnimator;
  Vector3 nextPosition;
  bool active = false;
  float speed = 1;              // the saw covers speed x 1.5 units a second
  float hardSpeedMutiplie = 1;  // applied once to speed in hard mode

  static constexpr float kUnitsPerSpeed = 1.5f;

  static void reflect(TypeBuilder<SawBehaviour>& type);

  void onStart() override;
  void onUpdate() override;

  // Switches the saw on or off; the blade's "active" animation parameter follows.
  void SetActive(bool value);

 private:
  std::optional<bool> pendingAnimation_;  // a change made before the first frame
  bool started_ = false;
};

}  // namespace barn
