/*
 * Registers a floor square with the GameManager at the start, then swaps its material when the
 * player or a wall enters its trigger and reports the painting. `active` lets the swap and the
 * report happen once, while the coin call and the vibration follow each entry of the player. The
 * trigger box is enabled a moment after the start by a short sequence.
 */
#include "mechanics/SquareMudInGame.h"

#include "audio/Vibration.h"
#include "game/GameManager.h"
#include "mechanics/CoinCollectable.h"
#include "persistence/SOPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"

namespace barn {

void SquareMudInGame::reflect(TypeBuilder<SquareMudInGame>& type) {
  type.field("normalMud", &SquareMudInGame::normalMud)
      .field("mudSo", &SquareMudInGame::mudSo)
      .field("myColect", &SquareMudInGame::myColect)
      .field("active", &SquareMudInGame::active)
      .operation("SwitchMaterial", &SquareMudInGame::SwitchMaterial);
}

void SquareMudInGame::FindCoin() {
  SceneObject* parent = object().parent();
  SceneObject* koins = parent ? parent->child(0) : nullptr;
  // Without a first sibling of this name the square takes no coin from the hierarchy, and myColect
  // keeps the value it had.
  if (!koins || koins->name() != "Koins") return;
  SceneObject* coin = koins->child(0);
  myColect = coin ? coin->getComponent<CoinCollectable>() : nullptr;
}

void SquareMudInGame::onStart() {
  FindCoin();
  SceneObject* look = object().child(0);
  myChild = look ? look->getComponent<MeshRenderer>() : nullptr;
  if (myChild) myChild->material = normalMud;
  otherMud = mudSo ? mudSo->myVfx : nullptr;
  GameManager* game = GameManager::instance.get();
  if (game)
    game->SumOfMud();
  else
    log().error("SquareMudInGame on '" + object().path() + "': the scene has no GameManager");
  myBox = getComponent<BoxCollider>();
  startSequence(StartGame(0.01f));
}

Sequence SquareMudInGame::StartGame(float time) {
  co_await wait(time);
  if (myBox) myBox->setEnabled(true);
}

void SquareMudInGame::onTriggerEnter(Collider& other) {
  GameManager* game = GameManager::instance.get();
  if (other.object().compareTag("Player")) {
    // Stored before SwitchMaterial reports the painting, so that a win it brings already finds
    // this square as the last one.
    if (game) game->SetLastSquadWinGame(transform().position());
    if (myColect) myColect->Collect();
    Vibration::Vibrate(engine(), game ? game->valorVibration : 0);
    SwitchMaterial();
  }
  // The win test has to precede SwitchMaterial, which clears `active` and reports the square. It
  // asks about the count with this square included: with squareOfMudActual at 11, MudPaintWins
  // gets 12.
  if (other.object().compareTag("Wall")) {
    // The animal is somewhere else: a win this painting brings leaves it where it is, not on
    // the square it crossed last.
    if (active && game && game->MudPaintWins(addSaturating(game->squareOfMudActual, 1)))
      game->lastSquadPositionSet = false;
    SwitchMaterial();
  }
}

void SquareMudInGame::SwitchMaterial() {
  if (!active) return;
  if (myChild) myChild->material = otherMud;
  active = false;
  if (GameManager* game = GameManager::instance.get()) game->SquareMudInLevel();
}

}  // namespace barn
