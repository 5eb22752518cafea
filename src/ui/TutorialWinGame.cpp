#include "ui/TutorialWinGame.h"

#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"

namespace barn {

void TutorialWinGame::reflect(TypeBuilder<TutorialWinGame>& type) {
  type.field("animNextFases", &TutorialWinGame::animNextFases)
      .field("choseFase", &TutorialWinGame::choseFase);
}

namespace {

// The collider is the animal's own or one of its parts' (its side sensors).
bool isTheAnimal(SceneObject* object) {
  for (; object; object = object->parent())
    if (object->tag() == "Player") return true;
  return false;
}

}  // namespace

void TutorialWinGame::onTriggerEnter(Collider& other) {
  // Only the animal reaches the goal, and only once: a blade or a box sliding in, or the animal
  // entering again, must not end the level or open the chooser a second time.
  if (reached_ || !isTheAnimal(&other.object())) return;
  reached_ = true;
  if (animNextFases) animNextFases->play("LoadComplit");
  activeNextFase = true;
  if (GameManager::instance) GameManager::instance->endGame = true;
}

void TutorialWinGame::onUpdate() {
  if (!activeNextFase) return;
  stopWatchFasesTime += engine().time().fixedDeltaTime;
  if (stopWatchFasesTime >= 1.0f) {
    if (choseFase) choseFase->setActive(true);
    activeNextFase = false;
  }
}

}  // namespace barn
