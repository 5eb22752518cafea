#pragma once

#include <string>
#include <vector>

namespace barn {

// The shortest way to the goal of a shipped level ("1A"), worked out by the level tools from the
// level's source, as arrow-key names ("Up", "Right"...). Empty, with a test failure added, when
// the source cannot be read or the level cannot be solved.
std::vector<std::string> levelSolution(const std::string& level);

}  // namespace barn
