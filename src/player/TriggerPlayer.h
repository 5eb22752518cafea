#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class PlayerControl;

// One of the animal's four side sensors: tells the player whether a wall is against its side.
class TriggerPlayer : public Component {
 public:
  Ref<PlayerControl> player;
  int32_t childNumber = 0;  // 1 right, 2 left, 3 up, 4 down

  static void reflect(TypeBuilder<TriggerPlayer>& type);

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  void BlockIfWall(Collider& other);
};

}  // namespace barn
