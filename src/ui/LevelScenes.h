#pragma once

#include <string>

namespace barn {

class Engine;

// The names of the level scenes: "FasesOficiais - " + level + sub-stage letter.
std::string levelSceneName(int level, char subStage);

// The highest level, up to `cap`, whose sub-stage A is in the build list, counting up from
// level 1 without a gap; 0 when not even level 1 is there (or `cap` is below 1).
int highestBuiltLevel(const Engine& engine, int cap);

}  // namespace barn
