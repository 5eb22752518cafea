#include "ui/TutorialPlayer.h"

#include <cmath>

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
  // Positions are the same when closer than the grid's tolerance: the body's position comes
  // back from the physics a rounding step off.
  if (blActiveTutorial && blActiveTutorialOne && std::fabs(position.z - myPosition.y) >= kPositionEpsilon) {
    if (anTutorial) anTutorial->play("TutorialEmpty");
    if (desabledLoad) desabledLoad->setActive(false);
    blActiveTutorialOne = false;
  }
  if (std::fabs(position.x - myPosition.x) >= kPositionEpsilon) {
    if (uiTutorial) uiTutorial->setActive(false);
    desabledTutorial = false;
  }
}

}  // namespace barn
