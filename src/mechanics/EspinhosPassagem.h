#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// A spike trap on a passage: the animal running over it arms it; `timeEspinho` seconds later
// the spikes come out, at `timeReturn` they go back in. It only drives its animations: the
// deadly "Damage" body is the trap's own child, brought out and taken back by them, and the
// animations call the sound and warning hooks below. The level's pause does not hold it; the
// end of the level does, and retracts a running trap once per load.
class EspinhosPassagem : public Component {
 public:
  bool botTrap = false;  // the spikes come out of a low wall instead of the floor
  bool active = false;
  float timeEspinho = 1;  // from arming until the spikes are out
  float timeReturn = 2;   // from arming until they go back in
  float stopWatch = 0;
  Ref<Animator> myAnim;
  bool endEspinho = true;

  static void reflect(TypeBuilder<EspinhosPassagem>& type);

  void ActivedEspinhos();
  void EndGame();
  // Hooks of the trap's animations.
  void SpikeUp();
  void SpikeDown();
  void VibrationPreSpyke();

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

 private:
  void Play(const char* normal, const char* bottom);

  // The warning of this cycle has played. A flag rather than "stopWatch is 0", which a frame of
  // no length would keep true and replay the warning; a cycle cut short by the end of the level
  // keeps it, so that re-arming goes on without a new warning.
  bool warned_ = false;
};

}  // namespace barn
