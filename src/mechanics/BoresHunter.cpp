/*
 * Walks the hunter along a queue of points whose front is the one being approached, and falls back
 * to the player's position when the queue runs short. Each update first advances the queue if the
 * front was reached, then takes one step towards nextPosBores. That target is a copy of the front,
 * so code that changes the front has to refresh it.
 */
#include "mechanics/BoresHunter.h"

#include "game/GameManager.h"
#include "mechanics/TurnInPlane.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void BoresHunter::reflect(TypeBuilder<BoresHunter>& type) {
  type.field("listPosTrans", &BoresHunter::listPosTrans)
      .field("begPos", &BoresHunter::begPos)
      .field("nextPosBores", &BoresHunter::nextPosBores)
      .field("playerPos", &BoresHunter::playerPos)
      .field("myRB", &BoresHunter::myRB)
      .field("intActive", &BoresHunter::intActive)
      .field("speed", &BoresHunter::speed)
      .field("numberMove", &BoresHunter::numberMove)
      .field("active", &BoresHunter::active)
      .field("activeAdd", &BoresHunter::activeAdd)
      .operation("SwitchPublicListPos", &BoresHunter::SwitchPublicListPos)
      .operation("ActiveBoris", &BoresHunter::ActiveBoris);
}

void BoresHunter::onCreate() {
  myRB = getComponent<RigidBody>();
  AllBegingPosition();
  playerPos = engine().find("Player");
}

SceneObject* BoresHunter::player() {
  // The animal may be made after the hunter; look again until it is there.
  if (!playerPos) playerPos = engine().find("Player");
  return playerPos.get();
}

void BoresHunter::AllBegingPosition() {
  // Null entries are skipped, so the queue can be shorter than begPos.
  for (const Ref<SceneObject>& point : begPos)
    if (SceneObject* p = point.get()) listPosTrans.push_back(p->transform().position());
  if (!listPosTrans.empty()) nextPosBores = listPosTrans.front();
}

void BoresHunter::onUpdate() {
  SwitchNextPos();
  BoresMove();
}

void BoresHunter::SwitchNextPos() {
  if (listPosTrans.empty()) return;
  const Vector3 here = transform().position();
  // Takes the hunter's own height, so arrival depends on x and z alone.
  const Vector3 target{listPosTrans.front().x, here.y, listPosTrans.front().z};
  if (samePosition(here, target)) SwitchPublicListPos();
}

void BoresHunter::SwitchPublicListPos() {
  if (listPosTrans.size() < 2) {
    // The reached point stays in front for now. The next update finds it reached again, now with
    // two points queued, so it is dropped and the player's recorded position becomes the target.
    if (SceneObject* animal = player()) listPosTrans.push_back(animal->transform().position());
    return;
  }
  listPosTrans.erase(listPosTrans.begin());
  nextPosBores = listPosTrans.front();
}

void BoresHunter::BoresMove() {
  const GameManager* game = GameManager::instance.get();
  if (!active || (game && (game->pauseGame || game->endGame))) return;
  Transform& place = transform();
  const Vector3 goal{nextPosBores.x, 0.5f, nextPosBores.z};
  // Scaling by the frame time keeps the pace independent of frame rate: speed 3 and a 0.02 s frame
  // give a step of 0.06.
  const Vector3 position = Vector3::moveTowards(place.position(), goal, speed * engine().time().deltaTime);
  place.setPosition(position);
  // Turns towards where it walks; with nothing left to walk it keeps its facing.
  turnInPlane(place, goal - position, kTurnRate * engine().time().deltaTime);
}

void BoresHunter::NextPosAdd(Vector3 position) {
  if (activeAdd) {
    listPosTrans.push_back(
        Vector3{roundHalfToEven(position.x), roundHalfToEven(position.y), roundHalfToEven(position.z)});
    ++intActive;
  }
  // With numberMove 3 and intActive starting at 0, the third added point sets the hunter walking.
  if (intActive == numberMove) active = true;
}

void BoresHunter::ActiveBoris() {
  active = true;
  // Walking is enabled at once, while the body stays as it is until the sequence has waited half a
  // second.
  startSequence(ActiveKnematic());
}

Sequence BoresHunter::ActiveKnematic() {
  co_await wait(0.5f);
  if (RigidBody* body = myRB.get()) body->setKinematic(false);
}

bool BoresHunter::RemovePosPortal(Vector3 portalPos) {
  if (listPosTrans.empty()) return false;
  const Vector3 first = listPosTrans.front();
  // Rounding both sides compares grid cells: 3.6 and 4.4 both count as 4. Height is ignored.
  if (roundHalfToEven(first.x) != roundHalfToEven(portalPos.x) ||
      roundHalfToEven(first.z) != roundHalfToEven(portalPos.z))
    return false;
  // nextPosBores still holds the removed point after this; TakeFirstPoint loads the new front if
  // one is left.
  listPosTrans.erase(listPosTrans.begin());
  return true;
}

void BoresHunter::TakeFirstPoint() {
  if (listPosTrans.empty())
    SwitchPublicListPos();
  else
    nextPosBores = listPosTrans.front();
}

}  // namespace barn
