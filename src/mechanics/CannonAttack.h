#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class ObjectTemplate;

// A cannon on the level: shoots saw blades from a pool made when the level loads along one grid
// direction, one shot at a time. It is ready again only once one of its blades has been
// destroyed against an obstacle.
class CannonAttack : public Component {
 public:
  enum class Direction { north = 0, south = 1, east = 2, weast = 3 };

  Direction direction = Direction::east;
  float fireRate = 1;  // seconds from the firing animation to the launch
  ObjectTemplate* sawObject = nullptr;
  uint8_t numberSaw = 1;
  float speedBomb = 4;  // units per second
  float hardSpeedBombMutiplie = 1;
  Ref<SceneObject> posBegSaw;  // the muzzle
  std::vector<Ref<SceneObject>> sawList;
  Ref<Animator> myAnim;
  bool desabledFireRate = true;  // ready to shoot

  static void reflect(TypeBuilder<CannonAttack>& type);

  // The heading of a blade's visible part, in degrees about the vertical axis, for a direction.
  static float headingOf(Direction direction);

  void onStart() override;
  void onFixedUpdate() override;

  // A blade touching this cannon: the cannon plays its receiving animation.
  void CannonReflectSaw(float time);
  void DesabledFireRate(bool desabled);

 private:
  Sequence StartNextScene();
  Sequence ActiveAnim(float timeAnim);
  void play(const char* state);
};

template <>
struct EnumNames<CannonAttack::Direction> {
  static constexpr std::array<std::pair<const char*, int>, 4> names{
      {{"north", 0}, {"south", 1}, {"east", 2}, {"weast", 3}}};
};

}  // namespace barn
