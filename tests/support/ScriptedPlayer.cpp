#include "support/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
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

void ScriptedPlayer::tap(Vector2 at) {
  touches.push_back({TouchPhase::Began, at});
  touches.push_back({TouchPhase::Ended, at});
}

Vector2 controlCentre(Engine& engine, const std::string& pathEnd) {
  for (const auto& control : dumpControls(engine)) {
    const std::string path = control.value("path", "");
    if (!control.value("active", false) || !path.ends_with(pathEnd)) continue;
    const auto& r = control["rect"];
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
  }
  ADD_FAILURE() << "no shown control " << pathEnd;
  return {};
}

bool moveIsOver(float elapsed) {
  PlayerControl* pig = PlayerControl::instance.get();
  if (!pig || (GameManager::instance && GameManager::instance->endGame)) return true;
  return pig->activeCollision && !pig->inMove && elapsed > 0.1f;
}

}  // namespace barn
