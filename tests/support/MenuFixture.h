#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "persistence/JsonLoad.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"

namespace barn {

// The real game headless, for the scenes around the levels: the logo, the menu and what it
// opens, tapped as a player would.
class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, contentDir(), "menu");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }
  // The content folder the game runs on (a fixture may give a folder of its own).
  virtual std::filesystem::path contentDir() const { return BARNSLIDE_CONTENT_DIR; }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  const std::string& scene() { return engine.activeScene().name(); }
  // The player has reached `level`: the save file on disk says so.
  void saveReachedLevel(int level) {
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    JsonLoad::instance->valores.actualLevel = level;
    ASSERT_TRUE(JsonLoad::instance->SaveDados());
  }
  // An object of the active scene by its path from the scene's roots.
  SceneObject& at(const std::string& path) {
    const std::string root = path.substr(0, path.find('/'));
    for (auto& object : engine.activeScene().roots()) {
      if (object->name() != root) continue;
      if (root == path) return *object;
      if (SceneObject* found = object->find(path.substr(root.size() + 1))) return *found;
    }
    throw std::runtime_error("the scene has no " + path);
  }
  void tap(const std::string& path) { ASSERT_TRUE(tapControl(engine, player, path)) << path; }
  // Swipes the level's animal with a finger, from the middle of the screen by `drag` pixels
  // (y up), and waits until the move is over.
  void swipe(Vector2 drag) {
    const Vector2 from{270, 480};
    player.touches.push_back({TouchPhase::Began, from});
    player.touches.push_back({TouchPhase::Moved, from + drag * 0.5f});
    player.touches.push_back({TouchPhase::Moved, from + drag});
    player.touches.push_back({TouchPhase::Ended, from + drag});
    for (int frame = 0; frame < 4; ++frame) engine.frame(1.0f / 60);
    for (float t = 0; t < 4; t += 1.0f / 60) {
      engine.frame(1.0f / 60);
      if (moveIsOver(t)) return;
    }
    ADD_FAILURE() << "the swipe did not end";
  }
  static constexpr Vector2 kUp{0, 220}, kDown{0, -220}, kLeft{-220, 0}, kRight{220, 0};
  // The levels whose sub-stage A the build list holds.
  std::set<int> levelsInBuildList() {
    // Plain string work: GCC 12 warns falsely inside <regex> under the sanitizers.
    const std::string prefix = "FasesOficiais - ";
    std::set<int> levels;
    for (const std::string& entry : engine.sceneSource()->buildList()) {
      if (entry.size() < prefix.size() + 2 || entry.compare(0, prefix.size(), prefix) != 0 ||
          entry.back() != 'A')
        continue;
      const std::string digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 1);
      if (digits.find_first_not_of("0123456789") == std::string::npos) levels.insert(std::stoi(digits));
    }
    return levels;
  }
  // The highest level whose sub-stage A the build list holds.
  int lastLevelInBuildList() {
    const std::set<int> levels = levelsInBuildList();
    return levels.empty() ? 0 : *levels.rbegin();
  }
  // The last of the levels built one after the other from level 1: the menu lists no level past
  // a gap in the build, nor falls back to one (while a team's levels land out of order).
  int lastLevelBeforeAGap() {
    const std::set<int> levels = levelsInBuildList();
    int last = 0;
    while (levels.count(last + 1)) ++last;
    return last;
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

}  // namespace barn
