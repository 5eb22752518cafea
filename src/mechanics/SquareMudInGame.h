#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class BoxCollider;
class CoinCollectable;
class Material;
class MeshRenderer;
class SOPlayer;

// A mud square of the floor: it counts itself into the level's squares before the first frame
// and is painted, once, with the current skin's effect material by the animal running over it
// or by a wall pushed over it; in arcade mode painting the last square wins the level. The
// animal also takes the square's coin, if it has one, and feels every crossing.
//
// Layout: the square's first child holds the renderer that is painted; when the first child of
// the square's parent is named "Koins", the first child of that is the square's coin.
class SquareMudInGame : public Component {
 public:
  Material* normalMud = nullptr;
  Material* otherMud = nullptr;
  SOPlayer* mudSo = nullptr;
  Ref<CoinCollectable> myColect;
  Ref<BoxCollider> myBox;
  Ref<MeshRenderer> myChild;
  bool active = true;  // not painted yet

  static void reflect(TypeBuilder<SquareMudInGame>& type);

  void SwitchMaterial();

  void onStart() override;
  void onTriggerEnter(Collider& other) override;

 private:
  // Arms the square's trigger box `time` seconds after the first frame.
  Sequence StartGame(float time);
  void FindCoin();
};

}  // namespace barn
