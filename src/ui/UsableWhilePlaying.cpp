/*
 * Sets the interactable flag of the control on its own object at start and on every frame,
 * overriding what other code wrote there.
 */
#include "ui/UsableWhilePlaying.h"

#include "game/GameManager.h"
#include "platform/ui/Controls.h"

namespace barn {

namespace {

bool levelInPlay() {
  const GameManager* manager = GameManager::instance.get();
  // With no manager the level counts as not in play.
  return manager && !manager->pauseGame && !manager->endGame;
}

}  // namespace

void UsableWhilePlaying::onStart() {
  Refresh();
}

void UsableWhilePlaying::onUpdate() {
  Refresh();
}

void UsableWhilePlaying::Refresh() {
  if (Selectable* control = getComponent<Selectable>()) control->interactable = levelInPlay();
}

}  // namespace barn
