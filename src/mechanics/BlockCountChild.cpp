/*
 * Forwards the player's entry into this sensor to the gate component on the parent object, which
 * decides whether it counts.
 */
#include "mechanics/BlockCountChild.h"

#include "mechanics/BlockCount.h"
#include "platform/physics/Collider.h"

namespace barn {

void BlockCountChild::reflect(TypeBuilder<BlockCountChild>& type) {
  type.field("blockA", &BlockCountChild::blockA).field("myParentBlock", &BlockCountChild::myParentBlock);
}

void BlockCountChild::onStart() {
  SceneObject* parent = object().parent();
  myParentBlock = parent ? parent->getComponent<BlockCount>() : nullptr;
  // Only ever raises the flag, so a value of true set through the registered field survives under
  // another name.
  if (object().name() == "Portão B") blockA = true;
}

void BlockCountChild::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player") && myParentBlock) myParentBlock->CollisionBlock(blockA);
}

}  // namespace barn
