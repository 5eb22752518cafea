#include "mechanics/ET_Bullet.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/ET_Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void ET_Bullet::reflect(TypeBuilder<ET_Bullet>& type) {
  type.field("nextPosBuller", &ET_Bullet::nextPosBuller)
      .field("etEnemy", &ET_Bullet::etEnemy)
      .field("myAnim", &ET_Bullet::myAnim)
      .field("timeDestroi", &ET_Bullet::timeDestroi)
      .field("enabledMyBullet", &ET_Bullet::enabledMyBullet)
      .field("timeWatch", &ET_Bullet::timeWatch)
      .operation("ActiveShot", &ET_Bullet::ActiveShot)
      .operation("DesabledShot", &ET_Bullet::DesabledShot);
}

void ET_Bullet::onUpdate() {
  if (!enabledMyBullet) return;
  const float deltaTime = engine().time().deltaTime;
  const GameManager* game = GameManager::instance.get();
  const bool held = game && (game->pauseGame || game->endGame);
  const SceneObject* target = nextPosBuller.get();
  const ET_Enemy* owner = etEnemy.get();
  if (!held && target && owner)
    transform().setPosition(Vector3::moveTowards(transform().position(), target->transform().position(),
                                                 owner->speedBullet * deltaTime));
  // The lifetime runs on in a pause: a bullet never hangs in the air for ever.
  timeWatch += deltaTime;
  if (timeDestroi <= timeWatch) {
    timeWatch = 0;
    enabledMyBullet = false;
    play("Bullet_Destroy");
  }
}

void ET_Bullet::onContactBegin(const Contact& contact) {
  // The boss's bullets leave from one muzzle, and in a pause they wait there together: they
  // must not blow each other up.
  if (contact.other && contact.other->getComponent<ET_Bullet>()) return;
  enabledMyBullet = false;
  timeWatch = 0;
  play("Bullet_Destroy");
  if (SoundManager* sound = SoundManager::instance.get()) sound->EtShotExplose();
}

void ET_Bullet::ActiveShot() {
  // A bullet still out when its alien fires it again (the boss's side shots) starts a new
  // lifetime; with the old one's age it would fizzle early.
  timeWatch = 0;
  play("Bullet_idle");
  object().setActive(true);
  enabledMyBullet = true;
}

void ET_Bullet::DesabledShot() {
  object().setActive(false);
}

void ET_Bullet::play(const char* state) {
  if (Animator* animator = myAnim.get()) animator->play(state);
}

}  // namespace barn
