#include "ui/CollisionNextFinalScene.h"

#include "game/GameManager.h"
#include "platform/physics/Collider.h"

namespace barn {

void CollisionNextFinalScene::onTriggerEnter(Collider& other) {
  // The animal's body and its side sensors all enter; one request is enough, and a second one
  // would stack a second loading sequence.
  if (entered_ || !other.object().compareTag("Player")) return;
  GameManager* manager = GameManager::instance.get();
  if (!manager) return;
  entered_ = true;
  manager->NextFinalScene();
}

}  // namespace barn
