#include "ui/TutorialPlayer.h"

#include "platform/animation/Animator.h"

namespace barn {

void TutorialPlayer::reflect(TypeBuilder<TutorialPlayer>& type) {
  type.field("uiTutorial", &TutorialPlayer::uiTutorial)
      .field("desabledLoad", &TutorialPlayer::desabledLoad)
      .operation("ActiveTutorial", &TutorialPlayer::ActiveTutorial);
}

void TutorialPlayer::onStart() {
  anTutorial = Ref<Animator>(uiTutorial ? uiTutorial->getComponent<Animator>() : nullptr);
  // The starting row of the tutorial level is z = 1.
  myPosition = {object().transform().position().x, 1.0f};
}

void TutorialPlayer::ActiveTutorial() {
  blActiveTutorial = true;
  if (uiTutorial) uiTutorial->setActive(true);
}

void TutorialPlayer::onUpdate() {
  if (!desabledTutorial) return;
  const Vector3 position = object().transform().position();
  if (blActiveTutorial && blActiveTutorialOne && position.z != myPosition.y) {
    if (anTutorial) anTutorial->play("TutorialEmpty");
    if (desabledLoad) desabledLoad->setActive(false);
    blActiveTutorialOne = false;
  }
  if (position.x != myPosition.x) {
    if (uiTutorial) uiTutorial->setActive(false);
    desabledTutorial = false;
  }
}

}  // namespace barn
