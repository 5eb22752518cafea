#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn {

// A shipped level's design read from its source, with the ways out of its portals that its scene
// gives; nothing, with a test failure added, when the source cannot be read.
std::optional<levels::LevelDesign> shippedLevelDesign(const std::string& level);

// The shortest way to the goal of a shipped level ("1A"), worked out by the level tools from the
// level's source, as arrow-key names ("Up", "Right"...). Empty, with a test failure added, when
// the source cannot be read or the level cannot be solved.
std::vector<std::string> levelSolution(const std::string& level);

}  // namespace barn
