/*
 * Composes level scene names, such as "FasesOficiais - 3A", and probes the build list with them.
 */
#include "ui/LevelScenes.h"

#include "platform/runtime/Engine.h"

namespace barn {

std::string levelSceneName(int level, char subStage) {
  return "FasesOficiais - " + std::to_string(level) + subStage;
}

int highestBuiltLevel(const Engine& engine, int cap) {
  // With 1A, 2A and 4A built and a cap of 10, the result is 2.
  int level = 0;
  while (level < cap && engine.isInBuildList(levelSceneName(level + 1, 'A'))) ++level;
  return level;
}

}  // namespace barn
