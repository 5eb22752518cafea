/*
 * Switches a gate's colliders each frame to follow the player's buff, until a sensor reports an
 * entry during the buff and the gate opens. Two flags keep the opening final: one refuses further
 * openings, the other stops the per-frame switching.
 */
#include "mechanics/BlockCount.h"

#include "audio/SoundManager.h"
#include "audio/Vibration.h"
#include "mechanics/BlockCountChild.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"

namespace barn {

void BlockCount::reflect(TypeBuilder<BlockCount>& type) {
  type.field("blockMetod", &BlockCount::blockMetod)
      .field("blockUpdate", &BlockCount::blockUpdate)
      .operation("CollisionBlock", &BlockCount::CollisionBlock)
      .operation("DeathBlock", &BlockCount::DeathBlock)
      .operation("ActiveBoxCollider", &BlockCount::ActiveBoxCollider);
}

void BlockCount::onStart() {
  if (SceneObject* found = engine().find("Player")) player = found->getComponent<PlayerControl>();
  SceneObject* solid = object().child(0);
  SceneObject* sideA = object().child(1);
  SceneObject* sideB = object().child(2);
  if (!solid || !sideA || !sideB) {
    log().error("BlockCount on '" + object().path() +
                "': needs its solid body and its sensors A and B as children 0, 1 and 2");
    // References not yet filled stay null, and the other methods skip those.
    return;
  }
  otherBoxCollider = solid->getComponent<BoxCollider>();
  bxA = sideA->getComponent<BoxCollider>();
  blockA = sideA->getComponent<BlockCountChild>();
  bxB = sideB->getComponent<BoxCollider>();
  blockB = sideB->getComponent<BlockCountChild>();
  myAnim = getComponent<Animator>();
  bxCol = getComponent<BoxCollider>();
  if (bxA) bxA->setEnabled(false);
  if (bxB) bxB->setEnabled(false);
}

void BlockCount::onUpdate() {
  if (blockUpdate) return;
  const bool buff = player && player->activeBuff;
  if (otherBoxCollider) otherBoxCollider->setEnabled(!buff);
  if (bxCol) bxCol->setEnabled(buff);
  // The sensors are not switched off again when the buff ends; CollisionBlock tests the buff
  // itself and ignores entries without it.
  if (!buff) return;
  if (bxA) bxA->setEnabled(true);
  if (bxB) bxB->setEnabled(true);
}

void BlockCount::CollisionBlock(bool fromSideB) {
  if (!blockMetod || !player || !player->activeBuff) return;
  blockMetod = false;
  // Must be set along with DeathBlock, or the next update would enable the gate's box again while
  // the buff lasts.
  blockUpdate = true;
  Vibration::Vibrate(engine(), kOpeningVibrationMs);
  if (myAnim) myAnim->play(fromSideB ? "BlockGateB" : "BlockGateA");
  DeathBlock();
  if (SoundManager* sound = SoundManager::instance.get()) sound->GateSound();
  player->ActiveBuffGate(false);
}

void BlockCount::DeathBlock() {
  if (bxCol) bxCol->setEnabled(false);
}

void BlockCount::ActiveBoxCollider() {
  // Lasts only once blockUpdate is true; before that the next update sets this collider from the
  // buff again.
  if (otherBoxCollider) otherBoxCollider->setEnabled(true);
}

}  // namespace barn
