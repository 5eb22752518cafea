#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class BoxCollider;
class CannonAttack;
class RigidBody;

// A saw blade shot by a cannon: flies along the world axes, goes back the way it came from a
// reflector or a cannon after a short stop, and explodes against anything else. Blades are never
// deleted: a destroyed blade goes back to its cannon's pool, hidden.
class SawProjectCannok : public Component {
 public:
  float speed = 4;
  float timeStaticReflect = 0.3f;
  float timeDestroiAnim = 0.5f;
  Ref<SceneObject> childSaw;
  bool block = true;             // moves while true
  bool reflectNoDestroy = true;  // reacts to contacts while true
  int32_t posNextz = 0;
  int32_t posNextx = 0;
  int32_t posOrigz = 0;
  int32_t posOrigx = 0;
  float myPersisteRotation = 0;
  Ref<CannonAttack> cannonAttack;
  Ref<BoxCollider> myBx;
  Ref<Animator> myAnim;
  Ref<RigidBody> myRb;

  static void reflect(TypeBuilder<SawProjectCannok>& type);

  void onStart() override;
  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;

  void SetPosSawX(int32_t x);
  void SetPosSaZ(int32_t z);
  void SetSpeed(float cSpeed) { speed = cSpeed; }
  void CubeRotation(float rotation) { myPersisteRotation = rotation; }

  // Hides the blade in its pool, ready to be shot again as it was made.
  void ReturnToPool();

 private:
  Sequence ReflectEnumSawReflect();
  Sequence ReflectEnumSawCannon();
  Sequence Reflect(float stillFor);
  Sequence DestroyAnim();
  Sequence DetroyAnimPlay();
  void lookUp();
  void setBox(bool enabled);
  void turnVisibleBlade(float heading);
  bool lookedUp_ = false;
};

}  // namespace barn
