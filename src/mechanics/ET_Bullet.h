#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class ET_Enemy;

// A bullet of the alien, reused for every shot: it flies towards its target point (a child
// ahead of it, so it keeps going straight), explodes on the first body it touches or at the
// end of its lifetime, and hides itself at the end of the explosion (the DesabledShot hook).
// Tagged "Damage", so it kills the animal it hits.
class ET_Bullet : public Component {
 public:
  Ref<SceneObject> nextPosBuller;
  Ref<ET_Enemy> etEnemy;
  Ref<Animator> myAnim;
  float timeDestroi = 3;
  bool enabledMyBullet = false;
  float timeWatch = 0;

  static void reflect(TypeBuilder<ET_Bullet>& type);

  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;

  void ActiveShot();
  // Hook of the explosion clip: hides the bullet, which lets the alien shoot again.
  void DesabledShot();

 private:
  void play(const char* state);
};

}  // namespace barn
