#pragma once

#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace barn {

class Engine;
class ScriptedPlayer;

// The centre of a user-interface control on screen, by its object path ("Managers/HUD/InGame/
// TopBar/Settings"); nothing when no control has that path.
std::optional<Vector2> controlCentre(Engine& engine, const std::string& path);

// Queues a tap of finger 0 on that control (press, then release on the next frame). False when
// there is no such control.
bool tapControl(Engine& engine, ScriptedPlayer& player, const std::string& path);

}  // namespace barn
