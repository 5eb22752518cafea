#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class Collider;
class PlayerControl;
class StickyBoxHandler;

// A block that travels its handler's loop of grid points, stopping `idleTime` at each. An
// animal sliding into one of its sticky sides, heading for the box, sticks there and rides one
// cell off that side until it moves away. While it travels the box looks one cell ahead: it
// never pushes a free animal, nor a rider into a wall; it stops, snaps to the grid and goes back
// to the point it came from. Every stop snaps the box, and a rider, onto the grid.
//
// The box object has exactly one child of its own (its model); a rider is a second child.
class StickyBoxBehaviour : public Component {
 public:
  float speed = 1;     // the box covers speed x 1.5 units a second
  float idleTime = 1;  // seconds of each stop
  bool xPlus = false, xMinus = false, zPlus = false, zMinus = false;  // the sticky sides
  uint32_t playerLayer = 0;  // layers the look-ahead searches for the animal
  uint32_t wallsLayer = 0;   // layers searched for a wall behind a rider
  bool active = true;        // travels and looks ahead only while set
  Vector3 nextPosition;
  bool goingToCollide = false;
  bool playerIsAttached = false;
  bool canMove = false;  // travelling towards nextPosition; false during a stop
  float stopwatch = 0;
  Ref<StickyBoxHandler> _handler;
  Ref<PlayerControl> player;
  Ref<Animator> myAnim;
  // The model's sticky patches, one per side, shown exactly on the sides that stick.
  Ref<SceneObject> goStickyXPlus, goStickyXMinus, goStickyZPlus, goStickyZMinus;

  static constexpr float kUnitsPerSpeed = 1.5f;
  // A rider farther than this from the box has come loose.
  static constexpr float kRiderReach = 1.02f;

  static void reflect(TypeBuilder<StickyBoxBehaviour>& type);

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onContactBegin(const Contact& contact) override;

  void SetNextPos(Vector3 position);
  // Stops where the box is, snapped, and turns back towards the point it came from.
  void Retreat();
  // Snaps the box, and a rider, to the centre of their cells at height 0.5.
  void StabilizeBoxPosition();
  // Plays a state of the box's animation ("touch", "bind"); the animal calls it.
  void ActiveAnimCol(std::string nameAnim);

 private:
  // The animal sticks once its own contact handling has stopped and snapped it, so that it
  // sits exactly one cell off the box wherever the box is; the touch only picks the side.
  void attachWaitingRider();
  void releaseStrayRider();
  // Whether the stretch ahead is blocked: a free animal one cell ahead, or a rider ahead with a
  // wall behind it.
  bool lookAhead(Vector3 position, Vector3 heading);
  void logWallProbe(Collider* found);

  std::optional<Vector3> waitingSide_;
  bool wallProbed_ = false;
  Ref<Collider> lastWallProbe_;
};

}  // namespace barn
