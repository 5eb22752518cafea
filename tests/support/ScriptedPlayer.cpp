/*
 * Takes at most one entry from each queue per call: entries of one kind spread over successive
 * frames, while a key, a text and a touch can share one.
 */
#include "support/ScriptedPlayer.h"

#include "game/GameManager.h"
#include "player/PlayerControl.h"

namespace barn {

void ScriptedPlayer::feed(uint64_t, Input& input) {
  if (!keys.empty()) {
    input.feedKeyDown(keys.front());
    input.feedKeyUp(keys.front());
    keys.pop_front();
  }
  if (!texts.empty()) {
    input.feedText(texts.front());
    texts.pop_front();
  }
  if (!touches.empty()) {
    auto [phase, position] = touches.front();
    input.feedTouch(0, phase, position);
    touches.pop_front();
  }
}

bool moveIsOver(float elapsed) {
  PlayerControl* pig = PlayerControl::instance.get();
  // Must come before the line below, which dereferences pig.
  if (!pig || (GameManager::instance && GameManager::instance->endGame)) return true;
  return pig->activeCollision && !pig->inMove && elapsed > 0.1f;
}

}  // namespace barn
