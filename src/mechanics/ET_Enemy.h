#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class BoxCollider;
class ET_Bullet;
class Material;
class MeshRenderer;
class PlayerControl;
class RigidBody;

enum class Stats { Normal = 0, Boss = 1 };
template <>
struct EnumNames<Stats> {
  static constexpr std::array<std::pair<const char*, int>, 2> names{{{"Normal", 0}, {"Boss", 1}}};
};

// The alien (tag "ET": the animal bounces off it). A normal alien patrols between two markers
// and shoots its one bullet; a boss stands, keeps facing the animal and shoots its boss bullets
// too, harder from a quarter of its lives down. A sliding animal takes a life and the alien
// is shielded for a while; with no life left its body becomes a trigger and the next slide
// through it defeats it. A defeated boss opens the level's escape fence.
//
// The shooter clips call InokeBullet / InvokeBussBullet(0 or 1) to launch and Walk when done;
// the defeat clips call DesabledMyObject at their end.
class ET_Enemy : public Component {
 public:
  Stats stat = Stats::Normal;
  float speed = 1;
  float speedBullet = 4;
  float timeInvunerabled = 1;
  int32_t life = 3;
  float cdShot = 2;
  int32_t fullLife = 0;
  Ref<SceneObject> posA;
  Ref<SceneObject> posB;
  Ref<SceneObject> posBulletShot;
  Ref<SceneObject> goShild;
  Ref<SceneObject> goMyBullet;
  Ref<SceneObject> goBossBullet1;
  Ref<SceneObject> goBossBullet2;
  std::vector<Ref<MeshRenderer>> myMeshs;
  std::vector<Material*> matNormal;
  std::vector<Material*> matInvunerabled;
  std::vector<Material*> matHit;
  bool invunerabled = false;
  Ref<Animator> bossScapeFinalFence;
  bool nextPosA = false;
  bool death = false;
  bool inShoot = false;
  bool permissionShot = true;
  bool inDamage = false;
  bool inMove = true;
  bool touchPlayer = false;
  Ref<Animator> myAnim;
  Ref<RigidBody> myRB;
  Ref<BoxCollider> myBxCo;
  Ref<ET_Bullet> etBullet;
  Ref<ET_Bullet> etBulletBoss1;
  Ref<ET_Bullet> etBulletBoss2;
  Ref<SceneObject> playerTrans;
  Ref<PlayerControl> player;

  // Turn rates, radians a second: a patrolling alien swings round, aiming is practically at once.
  static constexpr float kPatrolTurnRate = 25;
  static constexpr float kAimTurnRate = 250;
  // How long the hit look shows before the shield goes up.
  static constexpr float kHitLookTime = 0.05f;
  // How often a blocked alien looks whether the animal has gone.
  static constexpr float kBlockedRecheck = 0.2f;

  static void reflect(TypeBuilder<ET_Enemy>& type);

  void onStart() override;
  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;
  void onContactEnd(const Contact& contact) override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  void Move();
  void Shot();
  void ShotAlingment();
  void SwitchInvulnerable(bool active);
  void ActiveColorHit();
  void ActiveColorInvunerabled();
  void ActiveColorNormal();
  void ActiveFenderScapeBoss();

  // Hooks of the alien's clips.
  void InokeBullet();
  void InvokeBussBullet(int32_t tilt);
  void Walk();
  void ShotInPlayer();
  void NormalAligment();
  void DesabledMyObject();

 private:
  Sequence ActiveIsKnematic();
  Sequence ReactiveMovePlayer();
  Sequence CDShot();
  // One pending cooldown per alien: a new one replaces it, so shots never pile up.
  void startCooldown();
  void blockedByPlayer();
  void stopDrift();
  void fire(ET_Bullet* bullet);
  void play(const char* state);
  bool playerSliding();
  PlayerControl* thePlayer();
  // Materials by renderer: renderer i gets materials[slotOf[i]]; a missing entry is skipped.
  void applyLook(const std::vector<Material*>& materials, const std::vector<size_t>& slotOf);
  void checkSetUp();

  SequenceId cooldown_ = 0;
  SequenceId waitForPlayer_ = 0;
};

}  // namespace barn
