/*
 * Moves an animal or a hunter to the partner portal in timed steps. An animal arrives through
 * PlayerEntry and a hunter through a contact, and each starts its own sequence, which waits,
 * switches the partner's box off, moves the traveller and switches the box on again. The sequences
 * look references up again after their waits, since the objects may have gone meanwhile. The
 * partner supplies the exit animation and the direction of the push, while the timing comes from
 * the portal that was entered.
 */
#include "mechanics/Portal.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/FatherBoresHunter.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

namespace barn {

void Portal::reflect(TypeBuilder<Portal>& type) {
  type.field("direction", &Portal::direction)
      .field("timeRessurgePlayer", &Portal::timeRessurgePlayer)
      .field("broPortal", &Portal::broPortal)
      .field("trBroPortal", &Portal::trBroPortal)
      .field("myBx", &Portal::myBx)
      .field("myAnim", &Portal::myAnim)
      .field("terceTimeRessurgePlayer", &Portal::terceTimeRessurgePlayer)
      .field("player", &Portal::player)
      .operation("TPNextPortal", &Portal::TPNextPortal);
}

void Portal::onStart() {
  myBx = getComponent<BoxCollider>();
  myAnim = getComponent<Animator>();
  terceTimeRessurgePlayer = timeRessurgePlayer / 3;
}

void Portal::onContactBegin(const Contact& contact) {
  SceneObject* other = contact.other;
  if (!other || !other->compareTag("Hunter")) return;
  BoresHunter* hunter = other->getComponent<BoresHunter>();
  // PlayerEntry queues this same position with the hunters, so it is the point to take out here.
  // Whether that worked is carried into the sequence, which decides by it how the hunter goes on.
  const bool removed = hunter && hunter->RemovePosPortal(transform().position());
  startSequence(TpHunter(Ref<SceneObject>(other), removed));
}

void Portal::PlayerEntry(PlayerControl& animal) {
  animal.AddPositionPlayerInBoris();
  if (FatherBoresHunter* hunters = FatherBoresHunter::instance.get())
    hunters->AddPosBoresList(transform().position());
  // The first animal is kept. DesabledBx hides, shows and pushes the one in `player`, while the
  // object it moves is the one passed to it.
  if (!player) player = &animal;
  if (SoundManager* sound = SoundManager::instance.get()) sound->PortalIntro();
  if (Animator* animator = myAnim.get()) animator->play("PortalEntrada");
  animal.playerInAnim = true;
  animal.playAnimChoque = true;
  animal.ClearTrailRenderer();
  startSequence(DesabledBx(Ref<SceneObject>(&animal.object())));
  animal.VelocityZero();
}

// Starts the passage without the entry steps. With `player` still empty, only the partner's box
// and exit animation are worked and nothing is moved.
void Portal::TPNextPortal(SceneObject* playerTr) {
  startSequence(DesabledBx(Ref<SceneObject>(playerTr)));
}

// With the default of 0.9 seconds a third is 0.3: the animal vanishes at 0.3, reappears at the
// exit at 0.6, and the partner's box is back on at 0.7.
Sequence Portal::DesabledBx(Ref<SceneObject> playerTrans) {
  const float third = timeRessurgePlayer / 3;
  co_await wait(third);
  setPartnerBox(false);
  if (PlayerControl* animal = player.get()) animal->ActiveRenderer(false);
  playOnPartner("PortalSaida");
  co_await wait(third);
  PlayerControl* animal = player.get();
  const GameManager* game = GameManager::instance.get();
  // An animal that died or won meanwhile stays where it vanished.
  const bool levelGoesOn = !(game && game->endGame);
  if (levelGoesOn && animal) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PortalExit();
    if (SceneObject* moved = playerTrans.get(); moved && trBroPortal)
      moved->transform().setPosition(trBroPortal->transform().position());
    animal->ClearTrailRenderer();
    if (SceneObject* persona = animal->persona.get()) persona->setActive(true);
    animal->ActiveRenderer(true);
    push(*animal);
  }
  // Outside the condition above, so the partner's box comes back on even when the level has ended
  // and nobody arrived.
  co_await wait(third / 3);
  setPartnerBox(true);
}

void Portal::push(PlayerControl& animal) const {
  const Portal* partner = broPortal.get();
  if (!partner) return;
  static constexpr int32_t kCodes[] = {1, 2, 3, 4};  // up, down, right, left as the animal counts them
  // The codes are the enum values plus one, so `right`, which is 2, gives 3. The mask keeps the
  // index within the four entries even for a direction value outside the enum.
  const int32_t code = kCodes[static_cast<int>(partner->direction) & 3];
  const GameManager* game = GameManager::instance.get();
  if (game && game->pauseGame) {
    // Kept for the resume, which sends the animal on with its last push.
    animal.lastCallMyRB = code;
    return;
  }
  switch (partner->direction) {
    case Direction::up:
      animal.VelocityUp();
      break;
    case Direction::down:
      animal.VelocityDown();
      break;
    case Direction::right:
      animal.VelocityRight();
      break;
    case Direction::left:
      animal.VelocityLeft();
      break;
  }
}

// Same course as the animal's passage, but without a check for the end of the level and with a
// longer last wait. At the default 0.9 the hunter is moved at 0.6 and the partner's box returns at
// 0.75.
Sequence Portal::TpHunter(Ref<SceneObject> hunterTrans, bool pointRemoved) {
  const float third = timeRessurgePlayer / 3;
  if (Animator* animator = myAnim.get()) animator->play("PortalEntrada");
  co_await wait(third);
  setPartnerBox(false);
  playOnPartner("PortalSaida");
  co_await wait(third);
  if (SoundManager* sound = SoundManager::instance.get()) sound->PortalExit();
  if (SceneObject* hunterObject = hunterTrans.get()) {
    // Without an exit point the hunter stays where it is, yet still goes on to its next trail
    // point below.
    if (trBroPortal) hunterObject->transform().setPosition(trBroPortal->transform().position());
    if (BoresHunter* hunter = hunterObject->getComponent<BoresHunter>()) {
      // The portal's point left the queue at the entry; the hunter heads for the one after it
      // rather than dropping that one too.
      if (pointRemoved)
        hunter->TakeFirstPoint();
      else
        hunter->SwitchPublicListPos();
    }
  }
  co_await wait(third * 0.5f);
  setPartnerBox(true);
}

// Works on the box the partner found in its own onStart; with no partner or no box it does
// nothing.
void Portal::setPartnerBox(bool enabled) {
  if (Portal* partner = broPortal.get())
    if (BoxCollider* box = partner->myBx.get()) box->setEnabled(enabled);
}

void Portal::playOnPartner(const char* state) {
  if (Portal* partner = broPortal.get())
    if (Animator* animator = partner->myAnim.get()) animator->play(state);
}

}  // namespace barn
