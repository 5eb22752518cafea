/*
 * Alternates between travel and stops: onUpdate moves the box to nextPosition and clears canMove
 * on arrival or when the way is blocked, and onFixedUpdate runs out the stop, asks the handler for
 * a target and sets canMove again. A touch by the animal merely records a side, and the next
 * onUpdate attaches it. Riding is then read from the box's child count, which decides whether the
 * look-ahead treats the animal as an obstacle or as a passenger and whether a stop snaps it too.
 */
#include "mechanics/StickyBoxBehaviour.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/StickyBoxHandler.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

namespace barn {

namespace {

Vector3 snappedOnGrid(Vector3 p) {
  return {roundHalfToEven(p.x), 0.5f, roundHalfToEven(p.z)};
}

// The animal's heading in whole degrees, 0 to 359: the turn of its model about the vertical.
int headingOf(const PlayerControl& animal) {
  const SceneObject* model = animal.persona.get();
  // -1 equals none of the headings tested in onContactBegin, so an animal without a model doesn't
  // stick.
  if (!model) return -1;
  // The remainder folds a rounded full turn back: 359.7 becomes 360, then 0. A negative angle is
  // lifted below, -90 to 270.
  int degrees = static_cast<int>(roundHalfToEven(model->transform().eulerAngles().y)) % 360;
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

void StickyBoxBehaviour::reflect(TypeBuilder<StickyBoxBehaviour>& type) {
  type.field("speed", &StickyBoxBehaviour::speed)
      .field("idleTime", &StickyBoxBehaviour::idleTime)
      .field("xPlus", &StickyBoxBehaviour::xPlus)
      .field("xMinus", &StickyBoxBehaviour::xMinus)
      .field("zPlus", &StickyBoxBehaviour::zPlus)
      .field("zMinus", &StickyBoxBehaviour::zMinus)
      .field("playerLayer", &StickyBoxBehaviour::playerLayer)
      .field("wallsLayer", &StickyBoxBehaviour::wallsLayer)
      .field("active", &StickyBoxBehaviour::active)
      .field("nextPosition", &StickyBoxBehaviour::nextPosition)
      .field("goingToCollide", &StickyBoxBehaviour::goingToCollide)
      .field("playerIsAttached", &StickyBoxBehaviour::playerIsAttached)
      .field("canMove", &StickyBoxBehaviour::canMove)
      .field("stopwatch", &StickyBoxBehaviour::stopwatch)
      .field("goStickyXPlus", &StickyBoxBehaviour::goStickyXPlus)
      .field("goStickyXMinus", &StickyBoxBehaviour::goStickyXMinus)
      .field("goStickyZPlus", &StickyBoxBehaviour::goStickyZPlus)
      .field("goStickyZMinus", &StickyBoxBehaviour::goStickyZMinus)
      .operation("Retreat", &StickyBoxBehaviour::Retreat)
      .operation("StabilizeBoxPosition", &StickyBoxBehaviour::StabilizeBoxPosition)
      .operation("ActiveAnimCol", &StickyBoxBehaviour::ActiveAnimCol);
}

void StickyBoxBehaviour::onStart() {
  SceneObject* parent = object().parent();
  _handler = parent ? parent->getComponent<StickyBoxHandler>() : nullptr;
  SceneObject* animal = engine().find("Player");
  player = animal ? animal->getComponent<PlayerControl>() : nullptr;
  myAnim = getComponent<Animator>();
  const std::pair<Ref<SceneObject>*, bool> patches[] = {
      {&goStickyXPlus, xPlus}, {&goStickyXMinus, xMinus}, {&goStickyZPlus, zPlus}, {&goStickyZMinus, zMinus}};
  for (auto [patch, sticky] : patches)
    if (SceneObject* shown = patch->get()) shown->setActive(sticky);
}

// --- Stops ---

void StickyBoxBehaviour::onFixedUpdate() {
  // Runs whatever `active` and the pause say: a stop that ends meanwhile leaves the box ready.
  const StickyBoxHandler* handler = _handler.get();
  if (canMove || !handler || !handler->hasPath()) return;
  stopwatch += engine().time().fixedDeltaTime;
  if (stopwatch >= idleTime) {
    // The new target must come along with canMove: with the old one, the next onUpdate would find
    // the box already there and stop it again.
    _handler->ChangeNextPosition();
    stopwatch = 0;
    canMove = true;
  }
}

// --- Every frame ---

void StickyBoxBehaviour::onUpdate() {
  // Comes before the tests of `active` and the pause, so a recorded touch is dealt with in the
  // next frame even if the box isn't travelling.
  attachWaitingRider();
  const GameManager* game = GameManager::instance.get();
  if (!active || (game && (game->endGame || game->pauseGame))) return;
  // One child is the model alone, so any other count is read as a rider. The flag is renewed here
  // and nowhere else: a rider released just below still counts as attached until the next frame.
  playerIsAttached = object().childCount() != 1;
  if (playerIsAttached) releaseStrayRider();
  const StickyBoxHandler* handler = _handler.get();
  if (!canMove || !handler || !handler->hasPath()) return;

  Transform& place = transform();
  const Vector3 position = place.position();
  if (samePosition(position, nextPosition)) {
    canMove = false;
    StabilizeBoxPosition();
    return;
  }
  // The length of 1 matters, because lookAhead adds this vector to the position to reach exactly
  // one cell further.
  const Vector3 heading = (nextPosition - position).normalized();
  if (lookAhead(position, heading)) {
    Retreat();
    return;
  }
  // At speed 1 and a frame of 0.02 s the box moves 0.03 units. The last step ends on the target
  // instead of passing it, which lets the arrival test above succeed.
  place.setPosition(
      Vector3::moveTowards(position, nextPosition, speed * kUnitsPerSpeed * engine().time().deltaTime));
}

void StickyBoxBehaviour::releaseStrayRider() {
  PlayerControl* rider = player.get();
  if (!rider) return;
  SceneObject& animal = rider->object();
  // A rider sits one cell off, at distance 1, which leaves 0.02 of play before it counts as loose.
  if (Vector3::distance(transform().position(), animal.transform().position()) <= kRiderReach) return;
  if (!animal.parent()) return;
  animal.setParent(nullptr, true);
  animal.transform().setPosition(snappedOnGrid(animal.transform().position()));
}

bool StickyBoxBehaviour::lookAhead(Vector3 position, Vector3 heading) {
  auto* physics = engine().system<PhysicsWorld>();
  if (!physics) return goingToCollide = false;
  RaycastHit hit;
  // A free animal within one cell blocks the box by itself. With a rider attached, the same hit
  // means that the rider is in front, and the probe is repeated over two cells because the rider
  // fills the first: from x 3 heading towards +x it reaches x 5. The way is then blocked only if
  // that finds something tagged "Wall".
  goingToCollide = physics->linecast(position, position + heading, playerLayer, hit);
  if (goingToCollide && playerIsAttached) {
    RaycastHit wall;
    bool found = physics->linecast(position, position + heading * 2.0f, wallsLayer, wall);
    logWallProbe(found ? wall.collider : nullptr);
    goingToCollide = found && wall.object && wall.object->compareTag("Wall");
  }
  return goingToCollide;
}

void StickyBoxBehaviour::logWallProbe(Collider* found) {
  // Written when what the probe finds changes, not on every frame of a long push.
  if (wallProbed_ && lastWallProbe_.get() == found) return;
  // Tells a first probe that found nothing from no probe at all; lastWallProbe_ is null in both
  // cases, and without the flag the first "Null" would not be written.
  wallProbed_ = true;
  lastWallProbe_ = found;
  if (found)
    log().info(found->object().name() + " (" + found->typeName() + ")");
  else
    log().info("Null");
}

// --- Moves and stops ---

void StickyBoxBehaviour::SetNextPos(Vector3 position) {
  nextPosition = position;
}

// Two steps back are needed because the end of the stop deals out one more target. With four
// points, travelling from 0 to 1, the index is 2: the first call gives entry 0 and leaves index 1,
// the second gives entry 3 and leaves index 0, and ChangeNextPosition then gives entry 0, where
// the box came from.
void StickyBoxBehaviour::Retreat() {
  canMove = false;
  StabilizeBoxPosition();
  if (StickyBoxHandler* handler = _handler.get()) {
    handler->RetreatOnePosition();
    handler->RetreatOnePosition();
  }
}

void StickyBoxBehaviour::StabilizeBoxPosition() {
  // The box goes first: a rider is its child and shifts along with it, so its own snap has to
  // follow.
  transform().setPosition(snappedOnGrid(transform().position()));
  if (!playerIsAttached) return;
  if (PlayerControl* rider = player.get()) {
    Transform& animal = rider->transform();
    animal.setPosition(snappedOnGrid(animal.position()));
  }
}

void StickyBoxBehaviour::ActiveAnimCol(std::string nameAnim) {
  if (Animator* animator = myAnim.get()) animator->play(nameAnim);
}

// --- Sticking ---

void StickyBoxBehaviour::onContactBegin(const Contact& contact) {
  if (!contact.otherCollider || !contact.otherCollider->object().compareTag("Player")) return;
  if (SoundManager* sound = SoundManager::instance.get()) sound->Csheep();
  PlayerControl* animal = player.get();
  if (!animal) return;
  const int heading = headingOf(*animal);
  // The longer axis of the offset picks the side, a tie going to x, and the animal must face the
  // box exactly. At offset (1, 0, 0.2) that means xPlus set and heading 270, towards -x; with
  // heading 90 it doesn't stick.
  const Vector3 offset = animal->transform().position() - transform().position();
  std::optional<Vector3> side;
  if (std::fabs(offset.x) >= std::fabs(offset.z)) {
    log().info("1");
    if (offset.x >= 0 && xPlus) {
      if (heading == 270) side = Vector3{1, 0, 0};
    } else if (offset.x < 0 && xMinus && heading == 90) {
      side = Vector3{-1, 0, 0};
    }
  } else {
    if (offset.z >= 0 && zPlus) {
      if (heading == 180) side = Vector3{0, 0, 1};
    } else if (offset.z < 0 && zMinus && heading == 0) {
      side = Vector3{0, 0, -1};
    }
  }
  // A touch that fits no sticky side leaves a side recorded earlier in place.
  if (side) waitingSide_ = side;
}

void StickyBoxBehaviour::attachWaitingRider() {
  if (!waitingSide_) return;
  const Vector3 side = *waitingSide_;
  // Cleared before the check for the end of the game, so a side dropped there isn't used in a
  // later frame.
  waitingSide_.reset();
  // An animal that died or won in the same step stays where it is.
  const GameManager* game = GameManager::instance.get();
  if (game && game->endGame) return;
  if (PlayerControl* animal = player.get()) animal->AttachToStickyBox(&object(), side);
}

}  // namespace barn
