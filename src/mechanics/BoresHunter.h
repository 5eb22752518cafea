#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class RigidBody;

// A hunter (a wolf): walks a queue of points, first its route from the scene, then every place
// where the animal came to rest, snapped to the grid; once the trail is used up it heads for
// wherever the animal is each time it arrives. Tagged "Hunter", so touching it kills the animal.
class BoresHunter : public Component {
 public:
  std::vector<Vector3> listPosTrans;
  std::vector<Ref<SceneObject>> begPos;
  Vector3 nextPosBores;
  Ref<SceneObject> playerPos;
  Ref<RigidBody> myRB;
  int32_t intActive = 0;
  float speed = 2;
  int32_t numberMove = -1;  // -1: never woken by the count
  bool active = false;
  bool activeAdd = true;

  // How fast it turns towards where it walks, in radians a second.
  static constexpr float kTurnRate = 25;

  static void reflect(TypeBuilder<BoresHunter>& type);

  void onCreate() override;
  void onUpdate() override;

  void AllBegingPosition();
  void SwitchNextPos();
  void SwitchPublicListPos();
  void BoresMove();
  void NextPosAdd(Vector3 position);
  void ActiveBoris();
  // Removes entry 0 when it is the portal's cell; true when it did.
  bool RemovePosPortal(Vector3 portalPos);
  // Heads for entry 0 as it stands (after a portal took its own point away).
  void TakeFirstPoint();

 private:
  Sequence ActiveKnematic();
  SceneObject* player();
};

}  // namespace barn
