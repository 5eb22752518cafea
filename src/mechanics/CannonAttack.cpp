/*
 * Builds a pool of inactive blades at start, each already given its speed, axis and visible
 * heading, then launches them one at a time. A fixed step that finds desabledFireRate true, with
 * the level neither paused nor ended, clears it and starts the firing sequence, which waits
 * fireRate seconds and activates the first free blade at the muzzle. The cannon then stays idle
 * until DesabledFireRate(true) is called.
 */
#include "mechanics/CannonAttack.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/SawProjectCannok.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void CannonAttack::reflect(TypeBuilder<CannonAttack>& type) {
  type.field("direction", &CannonAttack::direction)
      .field("fireRate", &CannonAttack::fireRate)
      .field("sawObject", &CannonAttack::sawObject)
      .field("numberSaw", &CannonAttack::numberSaw)
      .field("speedBomb", &CannonAttack::speedBomb)
      .field("hardSpeedBombMutiplie", &CannonAttack::hardSpeedBombMutiplie)
      .field("posBegSaw", &CannonAttack::posBegSaw)
      .field("sawList", &CannonAttack::sawList)
      .field("myAnim", &CannonAttack::myAnim)
      .field("desabledFireRate", &CannonAttack::desabledFireRate)
      .operation("CannonReflectSaw", &CannonAttack::CannonReflectSaw)
      .operation("DesabledFireRate", &CannonAttack::DesabledFireRate);
}

float CannonAttack::headingOf(Direction direction) {
  switch (direction) {
    case Direction::north:
      return -90;
    case Direction::south:
      return 90;
    case Direction::east:
      return 0;
    case Direction::weast:
      return 180;
  }
  // Reached only when direction holds a value outside the four names; it then faces like east.
  return 0;
}

void CannonAttack::onStart() {
  myAnim = getComponent<Animator>();
  const JsonLoad* save = JsonLoad::instance.get();
  // Must come before the loop, which copies speedBomb into each blade: with 4 and a multiplier of
  // 1.5, every blade gets 6.
  if (save && save->valores.dificuty == 1) speedBomb *= hardSpeedBombMutiplie;
  if (numberSaw == 0 || !sawObject) return;
  const float heading = headingOf(direction);
  for (int i = 0; i < numberSaw; ++i) {
    SceneObject& blade = instantiate(*sawObject, &object());
    // Being inactive is what marks a blade as free: StartNextScene picks by activeSelf.
    blade.setActive(false);
    blade.transform().setRotation(Quaternion::identity());
    blade.transform().setPosition(transform().position());
    if (auto* saw = blade.getComponent<SawProjectCannok>()) {
      saw->speed = speedBomb;
      switch (direction) {
        case Direction::north:
          saw->SetPosSaZ(1);
          break;
        case Direction::south:
          saw->SetPosSaZ(-1);
          break;
        case Direction::east:
          saw->SetPosSawX(1);
          break;
        case Direction::weast:
          saw->SetPosSawX(-1);
          break;
      }
      // Only child 0 is turned; the blade's root keeps the identity rotation set above.
      if (SceneObject* visible = blade.child(0))
        visible->transform().setRotation(Quaternion::euler(0, heading, 0));
      saw->myPersisteRotation = heading;
    }
    sawList.emplace_back(&blade);
  }
}

void CannonAttack::onFixedUpdate() {
  if (!desabledFireRate) return;
  const GameManager* game = GameManager::instance.get();
  if (game && (game->endGame || game->pauseGame)) return;
  // Cleared before the sequence starts, otherwise the next fixed step would start a second shot
  // during the fireRate wait.
  desabledFireRate = false;
  startSequence(StartNextScene());
}

Sequence CannonAttack::StartNextScene() {
  play("CanhaoAtirando");
  co_await wait(fireRate);
  if (SoundManager* sound = SoundManager::instance.get()) sound->CannonFire();
  for (const Ref<SceneObject>& entry : sawList) {
    SceneObject* blade = entry.get();
    if (!blade || blade->activeSelf()) continue;
    if (SceneObject* muzzle = posBegSaw.get()) blade->transform().setPosition(muzzle->transform().position());
    blade->setActive(true);
    break;
  }
}

// The argument is ignored: the receiving clip gets a fixed 0.2 seconds before the firing clip
// plays again.
void CannonAttack::CannonReflectSaw(float /*time*/) {
  startSequence(ActiveAnim(0.2f));
}

Sequence CannonAttack::ActiveAnim(float timeAnim) {
  play("CanhaoRecebendo");
  co_await wait(timeAnim);
  play("CanhaoAtirando");
}

// Despite the name, true makes the cannon ready, and the next fixed step outside a pause or the
// level's end starts a shot.
void CannonAttack::DesabledFireRate(bool desabled) {
  desabledFireRate = desabled;
}

void CannonAttack::play(const char* state) {
  if (Animator* animator = myAnim.get()) animator->play(state);
}

}  // namespace barn
