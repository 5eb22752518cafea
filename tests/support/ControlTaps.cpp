/*
 * Looks a control up in the engine's dump of controls and turns its rectangle into touch events.
 * The events wait in the player's queue, so a tap takes effect only as later frames are run.
 */
#include "support/ControlTaps.h"

#include "platform/ui/UiSystem.h"
#include "support/ScriptedPlayer.h"

namespace barn {

std::optional<Vector2> controlCentre(Engine& engine, const std::string& path) {
  for (const auto& control : dumpControls(engine)) {
    if (control["path"] != path) continue;
    const auto& r = control["rect"];
    // The rectangle is x, y, width, height: 100, 40, 60, 20 gives the centre (130, 50).
    return Vector2{r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
  }
  return std::nullopt;
}

bool tapControl(Engine& engine, ScriptedPlayer& player, const std::string& path) {
  std::optional<Vector2> centre = controlCentre(engine, path);
  if (!centre) return false;
  player.touches.emplace_back(TouchPhase::Began, *centre);
  player.touches.emplace_back(TouchPhase::Ended, *centre);
  return true;
}

}  // namespace barn
