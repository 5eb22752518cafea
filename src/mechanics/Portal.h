#pragma once

#include <array>
#include <utility>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class BoxCollider;
class PlayerControl;

// One of a pair of portals: an animal sliding in vanishes, reappears at the partner's exit point
// and is sent off in the partner's direction; a hunter is moved across the same way and walks on.
// While an arrival is under way the partner's box is off, so the arrival does not enter it.
class Portal : public Component {
 public:
  enum class Direction { up = 0, down = 1, right = 2, left = 3 };

  Direction direction = Direction::up;  // where an animal leaving through this portal is sent
  float timeRessurgePlayer = 0.9f;      // T, the timing base of a passage
  Ref<Portal> broPortal;
  Ref<SceneObject> trBroPortal;  // the exit point
  Ref<BoxCollider> myBx;
  Ref<Animator> myAnim;
  float terceTimeRessurgePlayer = 0.3f;
  Ref<PlayerControl> player;

  static void reflect(TypeBuilder<Portal>& type);

  void onStart() override;
  // Hunters entering. The animal's entry comes from the animal itself (PlayerEntry), after its
  // own contact rules, so that its wall rule can never hand back the input of a vanished animal.
  void onContactBegin(const Contact& contact) override;

  void PlayerEntry(PlayerControl& animal);
  void TPNextPortal(SceneObject* playerTr);

 private:
  Sequence DesabledBx(Ref<SceneObject> playerTrans);
  Sequence TpHunter(Ref<SceneObject> hunterTrans, bool pointRemoved);
  void setPartnerBox(bool enabled);
  void playOnPartner(const char* state);
  void push(PlayerControl& animal) const;
};

template <>
struct EnumNames<Portal::Direction> {
  static constexpr std::array<std::pair<const char*, int>, 4> names{
      {{"up", 0}, {"down", 1}, {"right", 2}, {"left", 3}}};
};

}  // namespace barn
