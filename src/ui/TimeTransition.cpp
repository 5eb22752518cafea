/*
 * Chooses a light preset by the game's sub-stage number and applies it to this object, once at the
 * start or on every update when realTime is set.
 */
#include "ui/TimeTransition.h"

#include "game/GameManager.h"
#include "persistence/TimeTransistorSO.h"
#include "platform/render/RenderComponents.h"

namespace barn {

void TimeTransition::reflect(TypeBuilder<TimeTransition>& type) {
  type.field("realTime", &TimeTransition::realTime)
      .field("myTimeTransistion", &TimeTransition::myTimeTransistion)
      .field("morning", &TimeTransition::morning)
      .field("timeAfternoon", &TimeTransition::timeAfternoon)
      .field("night", &TimeTransition::night);
}

void TimeTransition::onStart() {
  myLight = Ref<Light>(getComponent<Light>());
  if (!realTime) ChooseAndApply();
}

void TimeTransition::onUpdate() {
  if (realTime) ChooseAndApply();
}

void TimeTransition::ChooseAndApply() {
  if (GameManager* game = GameManager::instance.get()) {
    switch (game->intSubFases) {
      case 1:
        myTimeTransistion = morning;
        break;
      case 2:
        myTimeTransistion = timeAfternoon;
        break;
      case 3:
        myTimeTransistion = night;
        break;
      default:
        break;  // keeps the preset configured
    }
  }
  const TimeTransistorSO* preset = myTimeTransistion;
  // Without a game manager, or with a number outside 1 to 3, the preset already held is used; if
  // that is null, rotation and light stay untouched.
  if (!preset) return;
  // The rotation belongs to this object's transform, so it is applied even when no Light was found
  // here.
  object().transform().setLocalEulerAngles(preset->rotation);
  if (Light* light = myLight.get()) {
    light->intensity = preset->intecity;
    light->color = preset->color;
    light->shadowStrength = preset->strength;
  }
}

}  // namespace barn
