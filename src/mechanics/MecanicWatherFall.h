#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class PlayerControl;

// A strip of deadly water (this object's trigger volume) with a hay bale gliding along x between
// two end markers; the bale's own volume (`MecanicWatherFallChild`) is the safe way across.
// Children: 1 end A, 2 end B, 3 the bale. Once the water has killed the animal, the bale parks
// at the nearer end for the rest of the load.
class MecanicWatherFall : public Component {
 public:
  float speed = 1;  // the bale's gliding speed, units a second
  bool blPosA = false;
  bool blPosB = false;
  bool activeDeath = false;  // the animal is inside the safe zone
  bool deathPlayer = false;
  Ref<PlayerControl> myPlayer;
  Ref<SceneObject> posA;
  Ref<SceneObject> posB;
  Ref<SceneObject> hayPos;

  static void reflect(TypeBuilder<MecanicWatherFall>& type);

  void MovePosition();
  void DeathNextPos();
  void ActiveDeathBool(bool active);

  void onStart() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

 private:
  // One step of the bale towards `endX`, keeping its height and depth.
  void StepTowards(float endX);

  // The animal entered the water in the last physics step. The water judges the entry only
  // once every notification of that step has been heard, so that entering the safe zone in the
  // same step saves the animal whichever of the two is told first.
  bool entryToJudge_ = false;
};

}  // namespace barn
