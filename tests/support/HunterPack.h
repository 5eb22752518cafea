#pragma once

#include <functional>

#include "platform/core/Math.h"

namespace barn {

class BoresHunter;
class Engine;

// Adds the level's hunter controller to the active scene with one wolf of the game's template at
// `at`; `configure` runs on the wolf before the pack is made. The controller wakes its wolves
// `timeActiveBoris` seconds after the animal's first wall stop.
BoresHunter& addHunterPack(Engine& engine, Vector3 at, float timeActiveBoris,
                           const std::function<void(BoresHunter&)>& configure = {});

}  // namespace barn
