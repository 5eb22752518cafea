/*
 * Closes one side of the animal to input while a wall is inside this sensor. Enter and stay events
 * both report the wall through PlayerControl::TriggerChild, and an exit opens the side.
 */
#include "player/TriggerPlayer.h"

#include "platform/physics/Collider.h"
#include "player/PlayerControl.h"

namespace barn {

void TriggerPlayer::reflect(TypeBuilder<TriggerPlayer>& type) {
  type.field("childNumber", &TriggerPlayer::childNumber);
}

void TriggerPlayer::onStart() {
  SceneObject* parent = object().parent();
  SceneObject* grandparent = parent ? parent->parent() : nullptr;
  player = Ref<PlayerControl>(grandparent ? grandparent->getComponent<PlayerControl>() : nullptr);
}

void TriggerPlayer::BlockIfWall(Collider& other) {
  // A portal may be tagged as a wall, yet the animal can move into it.
  if (!player || !other.object().compareTag("Wall")) return;
  for (const auto& component : other.object().components())
    if (component->alive() && component->typeName() == "Portal") return;
  player->TriggerChild(childNumber, false);
}

void TriggerPlayer::onTriggerEnter(Collider& other) {
  BlockIfWall(other);
}

// Needed besides the enter event: PlayerControl reopens all sides after a stop and on revival.
void TriggerPlayer::onTriggerStay(Collider& other) {
  BlockIfWall(other);
}

// Whatever leaves opens the side; a remaining wall closes it at the next stay event.
void TriggerPlayer::onTriggerExit(Collider& /*other*/) {
  if (player) player->TriggerChild(childNumber, true);
}

}  // namespace barn
