#pragma once

// The hunters of a level source against its scene. A wolf walks straight from point to point:
// from its den through the route the scene gives it (`begPos`) to the cell where the animal
// starts, then along the animal's slides. The tool checks the legs it can know before play.

#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

// One line for each fault of the scene's wolves (`scene` is the scene file's text): a route
// point that names no object, a wolf without a route, or a leg from its den through its route to
// the animal's start that is not a free row or column of the level (the wolf would walk into a
// wall and stick there).
std::vector<std::string> sceneHunterProblems(const LevelDesign& design, std::string_view scene);

}  // namespace barn::levels
