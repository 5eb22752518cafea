/*
 * Turns a level's source into the arrow keys that solve it: the design is loaded, analysed for a
 * way to the goal, and the steps of that way are spelt as key names.
 */
#include "support/LevelSolutions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "levels/ScenePortals.h"

namespace barn {

std::optional<levels::LevelDesign> shippedLevelDesign(const std::string& level) {
  std::string error;
  auto design = levels::loadLevel(BARNSLIDE_LEVEL_SOURCES,
                                  std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "scenes", level, &error);
  // ADD_FAILURE records the failure and carries on, so it works in a function that returns a
  // value, where the ASSERT_ macros would not compile.
  if (!design) ADD_FAILURE() << "level " << level << ": " << error;
  return design;
}

std::vector<std::string> levelSolution(const std::string& level) {
  auto design = shippedLevelDesign(level);
  if (!design) return {};
  levels::LevelAnalysis analysis = levels::analyse(*design);
  if (!analysis.solvable) {
    ADD_FAILURE() << "level " << level << " has no way to its goal";
    return {};
  }
  std::vector<std::string> keys;
  for (levels::Direction direction : analysis.solution)
    keys.push_back(direction == levels::Direction::Up      ? "Up"
                   : direction == levels::Direction::Down  ? "Down"
                   : direction == levels::Direction::Right ? "Right"
                                                           : "Left");
  return keys;
}

}  // namespace barn
