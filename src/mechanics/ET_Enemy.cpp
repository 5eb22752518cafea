#include "mechanics/ET_Enemy.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/ET_Bullet.h"
#include "mechanics/TurnInPlane.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

namespace barn {

namespace {

// The normal look dresses six renderers from four materials: body and head share the skin,
// then the eyes, the suit, and the two antennae share one.
const std::vector<size_t> kNormalSlots{0, 0, 1, 2, 3, 3};
// The hit and shield looks have one material per renderer.
const std::vector<size_t> kOnePerRenderer{};

}  // namespace

void ET_Enemy::reflect(TypeBuilder<ET_Enemy>& type) {
  type.field("stat", &ET_Enemy::stat)
      .field("speed", &ET_Enemy::speed)
      .field("speedBullet", &ET_Enemy::speedBullet)
      .field("timeInvunerabled", &ET_Enemy::timeInvunerabled)
      .field("life", &ET_Enemy::life)
      .field("cdShot", &ET_Enemy::cdShot)
      .field("fullLife", &ET_Enemy::fullLife)
      .field("posA", &ET_Enemy::posA)
      .field("posB", &ET_Enemy::posB)
      .field("posBulletShot", &ET_Enemy::posBulletShot)
      .field("goShild", &ET_Enemy::goShild)
      .field("goMyBullet", &ET_Enemy::goMyBullet)
      .field("goBossBullet1", &ET_Enemy::goBossBullet1)
      .field("goBossBullet2", &ET_Enemy::goBossBullet2)
      .field("myMeshs", &ET_Enemy::myMeshs)
      .field("matNormal", &ET_Enemy::matNormal)
      .field("matInvunerabled", &ET_Enemy::matInvunerabled)
      .field("matHit", &ET_Enemy::matHit)
      .field("invunerabled", &ET_Enemy::invunerabled)
      .field("bossScapeFinalFence", &ET_Enemy::bossScapeFinalFence)
      .field("nextPosA", &ET_Enemy::nextPosA)
      .field("death", &ET_Enemy::death)
      .field("inShoot", &ET_Enemy::inShoot)
      .field("permissionShot", &ET_Enemy::permissionShot)
      .field("inDamage", &ET_Enemy::inDamage)
      .field("inMove", &ET_Enemy::inMove)
      .field("touchPlayer", &ET_Enemy::touchPlayer)
      .operation("InokeBullet", &ET_Enemy::InokeBullet)
      .operation("InvokeBussBullet", &ET_Enemy::InvokeBussBullet)
      .operation("Walk", &ET_Enemy::Walk)
      .operation("ShotInPlayer", &ET_Enemy::ShotInPlayer)
      .operation("NormalAligment", &ET_Enemy::NormalAligment)
      .operation("DesabledMyObject", &ET_Enemy::DesabledMyObject);
}

// --- Set-up ---

void ET_Enemy::onStart() {
  myAnim = getComponent<Animator>();
  myRB = getComponent<RigidBody>();
  myBxCo = getComponent<BoxCollider>();
  thePlayer();
  auto bulletOf = [this](const Ref<SceneObject>& holder) {
    ET_Bullet* bullet = holder ? holder->getComponent<ET_Bullet>() : nullptr;
    if (bullet && !bullet->etEnemy) bullet->etEnemy = this;
    return Ref<ET_Bullet>(bullet);
  };
  etBullet = bulletOf(goMyBullet);
  etBulletBoss1 = bulletOf(goBossBullet1);
  etBulletBoss2 = bulletOf(goBossBullet2);
  fullLife = life;
  checkSetUp();
  startCooldown();
}

void ET_Enemy::checkSetUp() {
  const std::string where = "ET_Enemy on '" + object().path() + "': ";
  if (!etBullet) log().error(where + "goMyBullet names no object with an ET_Bullet; the alien cannot shoot");
  if (stat == Stats::Boss && (!etBulletBoss1 || !etBulletBoss2))
    log().error(
        where +
        "a boss needs goBossBullet1 and goBossBullet2 with an ET_Bullet each; it fires none it lacks");
  if (stat == Stats::Boss && !bossScapeFinalFence)
    log().error(where + "a boss without bossScapeFinalFence opens no escape fence");
  if (stat == Stats::Normal && (!posA || !posB))
    log().warning(where + "posA or posB is missing; the alien stands guard");
  if (!myBxCo) log().error(where + "no BoxCollider: the alien cannot be hit");
  const size_t renderers = myMeshs.size();
  size_t normalNeeded = 0;
  for (size_t i = 0; i < renderers && i < kNormalSlots.size(); ++i) normalNeeded = kNormalSlots[i] + 1;
  if (matNormal.size() < normalNeeded)
    log().error(where + "matNormal has " + std::to_string(matNormal.size()) + " materials, " +
                std::to_string(normalNeeded) + " are needed; the rest keep their look");
  if (matHit.size() < renderers)
    log().error(where + "matHit has fewer materials than myMeshs has renderers; the rest keep their look");
  if (matInvunerabled.size() < renderers)
    log().error(where +
                "matInvunerabled has fewer materials than myMeshs has renderers; the rest keep their look");
}

PlayerControl* ET_Enemy::thePlayer() {
  // The animal may be made after the alien: look again until it is there.
  if (!player) {
    player = PlayerControl::instance;
    if (PlayerControl* animal = player.get()) playerTrans = &animal->object();
  }
  return player.get();
}

bool ET_Enemy::playerSliding() {
  const PlayerControl* animal = thePlayer();
  return animal && animal->inMove;
}

// --- Every frame ---

void ET_Enemy::onUpdate() {
  Move();
}

void ET_Enemy::Move() {
  const GameManager* game = GameManager::instance.get();
  if (game && (game->endGame || game->pauseGame)) return;
  if (inShoot || invunerabled || !inMove) return;
  if (stat == Stats::Boss) {
    ShotAlingment();
    return;
  }
  const SceneObject* target = (nextPosA ? posA : posB).get();
  if (!target) return;
  const float deltaTime = engine().time().deltaTime;
  Transform& place = transform();
  const Vector3 goal = target->transform().position();
  const Vector3 here = Vector3::moveTowards(place.position(), goal, speed * deltaTime);
  place.setPosition(here);
  if (samePosition(here, goal)) nextPosA = !nextPosA;
  turnInPlane(place, goal - here, kPatrolTurnRate * deltaTime);
}

void ET_Enemy::ShotAlingment() {
  if (death) return;
  PlayerControl* animal = thePlayer();
  if (!animal) return;
  turnInPlane(transform(), animal->transform().position() - transform().position(),
              kAimTurnRate * engine().time().deltaTime);
}

void ET_Enemy::NormalAligment() {
  if (stat != Stats::Boss) return;
  turnInPlane(transform(), Vector3{0, 0, -1}, kAimTurnRate * engine().time().deltaTime);
}

// --- Contacts ---
//
// The alien's rules read only the animal's inMove, which none of the animal's own contact rules
// changes at once (a wall stop clears it 0.01 s later): the order in which the two hear of a
// touch makes no difference.

void ET_Enemy::onContactBegin(const Contact& contact) {
  // The alien moves by its patrol alone: a knock from the animal must not set it drifting.
  stopDrift();
  // One slide is one hit: the touches of the hit's first instants are the same collision.
  if (inDamage || !contact.other || !contact.other->compareTag("Player")) return;
  if (playerSliding()) {
    if (invunerabled) return;
    ActiveColorHit();
    inDamage = true;
    startSequence(ActiveIsKnematic());
    return;
  }
  blockedByPlayer();
}

void ET_Enemy::onContactEnd(const Contact& contact) {
  if (contact.other && contact.other->compareTag("Player")) touchPlayer = false;
}

void ET_Enemy::onTriggerEnter(Collider& other) {
  // While the body is solid the animal's side sensors overlap it too: those are no entries.
  // Only the animal's own box entering the defeated alien's volume counts.
  const BoxCollider* body = myBxCo.get();
  if (!body || !body->isTrigger() || other.isTrigger() || !other.object().compareTag("Player")) return;
  if (death) return;
  if (playerSliding()) {
    play(stat == Stats::Boss ? "ET_Dead_Boos" : "ET_Dead");
    if (SoundManager* sound = SoundManager::instance.get()) sound->EtDeath();
    if (stat == Stats::Boss) ActiveFenderScapeBoss();
    death = true;
    speed = 0;
    return;
  }
  blockedByPlayer();
}

void ET_Enemy::onTriggerExit(Collider& other) {
  if (!other.isTrigger() && other.object().compareTag("Player")) touchPlayer = false;
}

void ET_Enemy::blockedByPlayer() {
  play("ET_Idle");
  // A shot cut short by the stop is over: its clip will never call Walk.
  inShoot = false;
  inMove = false;
  touchPlayer = true;
  if (waitForPlayer_) stopSequence(waitForPlayer_);
  waitForPlayer_ = startSequence(ReactiveMovePlayer());
}

Sequence ET_Enemy::ReactiveMovePlayer() {
  while (!inMove) {
    co_await wait(kBlockedRecheck);
    if (!touchPlayer) {
      play("ET_Moviment");
      inMove = true;
    }
  }
}

Sequence ET_Enemy::ActiveIsKnematic() {
  co_await wait(kHitLookTime);
  SwitchInvulnerable(true);
  permissionShot = false;
  ActiveColorInvunerabled();
  play("ET_Idle");
  life -= 1;
  co_await wait(timeInvunerabled);
  SwitchInvulnerable(false);
  play("ET_Moviment");
  // A shot the hit cut short is over: its clip will never call Walk.
  inShoot = false;
  permissionShot = true;
  Shot();
  if (life <= 0)
    if (BoxCollider* body = myBxCo.get()) body->setTrigger(true);
}

// --- Shots ---

void ET_Enemy::startCooldown() {
  if (cooldown_) stopSequence(cooldown_);
  cooldown_ = startSequence(CDShot());
}

// Always exactly one cooldown is pending: a shot replaces it with a fresh one, and an attempt
// that could not shoot (the bullet still out, the shield up) keeps it going for the next try.
Sequence ET_Enemy::CDShot() {
  for (;;) {
    co_await wait(cdShot);
    if (invunerabled) continue;
    const SequenceId self = cooldown_;
    cooldown_ = 0;
    permissionShot = true;
    Shot();
    if (cooldown_) co_return;
    cooldown_ = self;
  }
}

void ET_Enemy::Shot() {
  if (!permissionShot || inDamage || death || inShoot || invunerabled) return;
  const SceneObject* bullet = goMyBullet.get();
  if (!bullet || bullet->activeSelf()) return;
  ShotAlingment();
  inShoot = true;
  if (stat == Stats::Normal) {
    play("ET_Shooter");
  } else {
    const int32_t threshold = fullLife / 4;
    play(threshold < life ? "ET_Shooter2" : "ET_Shooter3");
  }
  permissionShot = false;
  startCooldown();
}

void ET_Enemy::ShotInPlayer() {
  permissionShot = false;
  startCooldown();
}

void ET_Enemy::InokeBullet() {
  fire(etBullet.get());
}

void ET_Enemy::InvokeBussBullet(int32_t tilt) {
  if (tilt == 0) fire(etBulletBoss1.get());
  if (tilt == 1) fire(etBulletBoss2.get());
}

void ET_Enemy::fire(ET_Bullet* bullet) {
  if (!bullet) return;
  Transform& placement = bullet->transform();
  if (const SceneObject* muzzle = posBulletShot.get()) placement.setPosition(muzzle->transform().position());
  placement.setRotation(transform().rotation());
  bullet->ActiveShot();
  if (SoundManager* sound = SoundManager::instance.get()) sound->EtShot();
}

void ET_Enemy::Walk() {
  inShoot = false;
}

void ET_Enemy::DesabledMyObject() {
  object().setActive(false);
}

// --- Hits and looks ---

void ET_Enemy::SwitchInvulnerable(bool active) {
  invunerabled = active;
  RigidBody* body = myRB.get();
  if (active) {
    stopDrift();
    if (body) body->setKinematic(true);
    return;
  }
  if (body && stat == Stats::Normal) body->setKinematic(false);
  ActiveColorNormal();
}

void ET_Enemy::applyLook(const std::vector<Material*>& materials, const std::vector<size_t>& slotOf) {
  for (size_t i = 0; i < myMeshs.size(); ++i) {
    const size_t slot = slotOf.empty() ? i : (i < slotOf.size() ? slotOf[i] : materials.size());
    MeshRenderer* renderer = myMeshs[i].get();
    if (renderer && slot < materials.size()) renderer->setMaterial(materials[slot]);
  }
}

void ET_Enemy::stopDrift() {
  if (RigidBody* body = myRB.get()) body->setVelocity(Vector3::zero());
}

void ET_Enemy::ActiveColorHit() {
  applyLook(matHit, kOnePerRenderer);
  play("ET_Hit");
}

void ET_Enemy::ActiveColorInvunerabled() {
  applyLook(matInvunerabled, kOnePerRenderer);
  if (SceneObject* shield = goShild.get()) shield->setActive(true);
  inDamage = false;
}

void ET_Enemy::ActiveColorNormal() {
  applyLook(matNormal, kNormalSlots);
  if (SceneObject* shield = goShild.get()) shield->setActive(false);
}

void ET_Enemy::ActiveFenderScapeBoss() {
  GameManager* game = GameManager::instance.get();
  if (!game) {
    log().error("ET_Enemy on '" + object().path() + "': no level manager to open the escape fence");
    return;
  }
  game->ActiveFenderScapeBoss(bossScapeFinalFence.get());
}

void ET_Enemy::play(const char* state) {
  if (Animator* animator = myAnim.get()) animator->play(state);
}

}  // namespace barn
