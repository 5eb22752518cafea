#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class PlayerControl;

// A block that takes the animal in and turns with it. The animal sliding into the cube becomes
// its child, so the cube's turn ("BoxRotation", 0.2 s after the cube notices it) carries the
// animal round; hooks of that animation suspend and restore the animal's input, face it to the
// cube, sound the turn and hand the new resting point to the hunters. The animal's next move
// takes it out of the cube, and the cube goes back to "Idle", ready for another visit.
//
// The cube notices arrivals and departures by counting its own children.
class CubeRotations : public Component {
 public:
  bool stop = true;                 // idle: may take the animal
  Ref<Animator> animOtherCube;      // plays "PlayColisionBox" on entry and "PlayExitBox" on exit
  bool desabledChildCount = false;  // from the start of a turn until the animal has left
  int32_t childCountPersist = 0;    // the cube's own children, counted before its first frame
  Ref<PlayerControl> player;        // the animal, remembered at the first touch
  Ref<SceneObject> myChild;         // child 0, shown again whenever the animal leaves
  Ref<Animator> myAnim;             // "BoxRotation" and "Idle"

  static constexpr float kTurnDelay = 0.2f;

  static void reflect(TypeBuilder<CubeRotations>& type);

  void onStart() override;
  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;

  // Takes the animal in, keeping its world position and rotation.
  void AfilieitePlay(SceneObject* playerObject);
  // Back to idle once only the cube's own children are left.
  void ReturnFirstPos();

  // Hooks of the turning animation. They act on the animal only while it is inside this cube.
  void DesabledMovePlayer();
  void ActiveMovePlayer();
  void RoationPlayer(float rotation);
  void ActivesfxCubeRotation();
  void AddNewPosHunter();

 private:
  Sequence ActiveAnim();
  // The animal when it is this cube's child.
  PlayerControl* rider() const;
  void leaveIdle();

  bool suspendedRider_ = false;  // this cube set the animal's playerInAnim
};

}  // namespace barn
