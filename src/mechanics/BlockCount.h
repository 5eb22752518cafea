#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class BoxCollider;
class BlockCountChild;
class PlayerControl;

// A fence gate on a passage: a wall to the animal, except while it holds the power-up of a
// pickup; then running into it from either side opens it for good and uses the power-up up.
//
// Children by index: 0 the solid body (tag "Wall"), 1 side sensor A, 2 side sensor B (named
// "Portão B"); the root carries the gate's own box, used while the gate can be opened, and
// the gate's animations ("BlockGateA", "BlockGateB": opened from that side).
class BlockCount : public Component {
 public:
  Ref<PlayerControl> player;
  Ref<BoxCollider> bxA;
  Ref<BoxCollider> bxB;
  Ref<BlockCountChild> blockA;
  Ref<BlockCountChild> blockB;
  Ref<BoxCollider> otherBoxCollider;
  Ref<Animator> myAnim;
  Ref<BoxCollider> bxCol;
  bool blockMetod = true;    // the gate can still be opened
  bool blockUpdate = false;  // opened: the colliders are switched no more

  // A gate buzzes for this long when it opens, whatever the vibration setting.
  static constexpr int64_t kOpeningVibrationMs = 60;

  static void reflect(TypeBuilder<BlockCount>& type);

  // `fromSideB`: the sensor entered is side B ("Portão B"), which plays "BlockGateB".
  void CollisionBlock(bool fromSideB);
  void DeathBlock();
  void ActiveBoxCollider();

  void onStart() override;
  void onUpdate() override;
};

}  // namespace barn
