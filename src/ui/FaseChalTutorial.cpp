/*
 * Chooses between the title logo and the in-game bar when the level starts, then watches this
 * object's position for its first move. The component stays enabled only while the title is up,
 * and it disables itself once its work is done.
 */
#include "ui/FaseChalTutorial.h"

#include "game/GameManager.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

SOLogoHoofrun* progress() {
  GameManager* game = GameManager::instance.get();
  return game ? game->soLogoHoofrun : nullptr;
}

void show(const Ref<SceneObject>& object, bool active) {
  if (object) object->setActive(active);
}

}  // namespace

void FaseChalTutorial::reflect(TypeBuilder<FaseChalTutorial>& type) {
  type.field("uiTutorial", &FaseChalTutorial::uiTutorial).field("levelFind", &FaseChalTutorial::levelFind);
}

void FaseChalTutorial::onStart() {
  UIManager* hud = UIManager::instance.get();
  if (hud) logoHoofrun = hud->goInicioDeGame;
  const Vector3 start = object().transform().position();
  // Only the ground position is kept: the Vector2's y holds the world z. A start at (2, 5, 7) is
  // stored as (2, 7).
  myPosition = {start.x, start.z};
  animLogo = Ref<Animator>(logoHoofrun ? logoHoofrun->getComponent<Animator>() : nullptr);
  SOLogoHoofrun* flags = progress();
  if (flags && flags->activeLogo) {
    if (hud) show(hud->uiInGame, false);
    show(logoHoofrun, true);
    // Returns with the component still enabled, so onUpdate can wait for the move.
    return;
  }
  if (hud) show(hud->uiInGame, true);
  show(logoHoofrun, false);
  setEnabled(false);
}

void FaseChalTutorial::onUpdate() {
  const Vector3 now = object().transform().position();
  // Height is zeroed on both sides, so a purely vertical movement does not count as the first
  // move.
  if (samePosition({now.x, 0, now.z}, {myPosition.x, 0, myPosition.y})) return;
  // The bar comes back at the first move whatever the level: a level that does not clear the
  // title still needs its buttons.
  if (UIManager* hud = UIManager::instance.get()) show(hud->uiInGame, true);
  if (levelFind) {
    if (animLogo)
      animLogo->play("LogoHudPlay");
    else
      show(logoHoofrun, false);
    if (SOLogoHoofrun* flags = progress()) flags->activeLogo = false;
  } else {
    show(uiTutorial, false);
    show(logoHoofrun, false);
  }
  // Makes the switch happen once; otherwise it would repeat on each update spent away from the
  // start.
  setEnabled(false);
}

}  // namespace barn
