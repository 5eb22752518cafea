/*
 * Glides a bale back and forth between two end markers and kills the animal when it enters the
 * water outside the safe zone. The two halves share `deathPlayer`: the physics step sets it after
 * a kill, and from then on the frame update parks the bale instead of gliding it. A trigger entry
 * is only noted, and the next fixed update judges it against `activeDeath`, which the safe zone
 * sets from outside. Missing children stop the bale but not the water.
 */
#include "mechanics/MecanicWatherFall.h"

#include <fmt/format.h>

#include <cmath>

#include "game/GameManager.h"
#include "mechanics/TimeCompeticao.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"

namespace barn {

void MecanicWatherFall::reflect(TypeBuilder<MecanicWatherFall>& type) {
  type.field("speed", &MecanicWatherFall::speed)
      .field("blPosA", &MecanicWatherFall::blPosA)
      .field("blPosB", &MecanicWatherFall::blPosB)
      .field("activeDeath", &MecanicWatherFall::activeDeath)
      .field("deathPlayer", &MecanicWatherFall::deathPlayer)
      .operation("ActiveDeathBool", &MecanicWatherFall::ActiveDeathBool);
}

void MecanicWatherFall::onStart() {
  // The water kills even when the bale is missing.
  if (SceneObject* player = engine().find("Player")) myPlayer = player->getComponent<PlayerControl>();
  posA = object().child(1);
  posB = object().child(2);
  hayPos = object().child(3);
  if (!posA || !posB || !hayPos) {
    log().error("MecanicWatherFall on '" + object().path() +
                "': needs its end markers A and B and the bale as children 1, 2 and 3");
    return;
  }
  Transform& bale = hayPos->transform();
  Vector3 start = bale.position();
  // Both direction flags start out false, and MovePosition sets one only when the bale's x equals
  // an end's x. Starting exactly on A's x is what gets the glide going.
  bale.setPosition({posA->transform().position().x, start.y, start.z});
}

void MecanicWatherFall::onUpdate() {
  if (!posA || !posB || !hayPos) return;
  if (deathPlayer)
    DeathNextPos();
  else
    MovePosition();
}

void MecanicWatherFall::StepTowards(float endX) {
  Transform& bale = hayPos->transform();
  Vector3 from = bale.position();
  bale.setPosition(Vector3::moveTowards(from, {endX, from.y, from.z}, speed * engine().time().deltaTime));
}

// The flags remember which end was reached last, and the bale heads for the other one. Between the
// ends neither comparison holds, so the direction stays. The comparisons are exact and rely on a
// step finishing on the end's x itself rather than near it.
void MecanicWatherFall::MovePosition() {
  const float baleX = hayPos->transform().position().x;
  const float aX = posA->transform().position().x;
  const float bX = posB->transform().position().x;
  if (baleX == aX) {
    blPosA = true;
    blPosB = false;
  }
  if (baleX == bX) {
    blPosA = false;
    blPosB = true;
  }
  if (blPosA && !blPosB)
    StepTowards(bX);
  else if (blPosB && !blPosA)
    StepTowards(aX);
}

void MecanicWatherFall::DeathNextPos() {
  const float baleX = hayPos->transform().position().x;
  const float aX = posA->transform().position().x;
  const float bX = posB->transform().position().x;
  // For A at 10, B at 0 and the bale at 7 the differences are -3 and -7. Their sizes 3 and 7
  // choose A, where comparing the signed values would choose B.
  const float valorA = baleX - aX;
  const float valorB = bX - baleX;
  // The nearer end by distance, so that an A lying right of B parks right as well; ties go to B.
  const float endX = std::fabs(valorA) < std::fabs(valorB) ? aX : bX;
  if (baleX == endX) return;  // parked: nothing moves, nothing to tell
  log().info(fmt::format("ValorA Is: {}& ValorB Is: {}", valorA, valorB));
  StepTowards(endX);
}

void MecanicWatherFall::ActiveDeathBool(bool active) {
  activeDeath = active;
}

void MecanicWatherFall::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player")) entryToJudge_ = true;
}

void MecanicWatherFall::onFixedUpdate() {
  if (!entryToJudge_) return;
  // Cleared before the checks, so each noted entry is judged once; one excused by the safe zone is
  // not taken up again in a later step.
  entryToJudge_ = false;
  const GameManager* game = GameManager::instance.get();
  if (activeDeath || (game && game->endGame)) return;
  PlayerControl* player = myPlayer.get();
  if (!player) return;
  player->DeathPlayer(0);
  // Drowning is a death by a hazard like any other for the time competition.
  if (TimeCompeticao* clock = TimeCompeticao::instance.get()) clock->DeathPlusPlus();
  // Nothing in this class sets it back, so the bale stays in its parking mode.
  deathPlayer = true;
}

}  // namespace barn
