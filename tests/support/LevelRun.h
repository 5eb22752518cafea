#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/runtime/Engine.h"
#include "support/ScriptedPlayer.h"

namespace barn {

class PlayerControl;
class SceneObject;

// The real level "FasesOficiais - 1A" played headless with the arrow keys, for devices placed
// on it by hand. The animal starts at (4, 2); a swipe up slides it along column 4 to (4, 7),
// a swipe down from there back to (4, 1). Every vibration the game asks for is recorded.
class LevelRun : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  void SetUp() override;
  void TearDown() override;

  // Loads the level; nothing has started yet (devices added now are whole before its first frame).
  void load();
  // Runs the loading screen away: the level can be played.
  void begin() { run(1.0f); }
  void run(float seconds);
  // Swipes with a key and waits until the move is over (the animal rests, or the level ended).
  void swipe(const std::string& key);
  // A copy of the template made under an inactive holder, so that it is whole when it starts,
  // standing at `position` with `rotation` (Euler degrees); `complete` adds to it before then.
  SceneObject& place(const std::string& templatePath, Vector3 position, Vector3 rotation = {},
                     const std::function<void(SceneObject&)>& complete = {});
  PlayerControl& animal();
  Vector3 animalCell();

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer keys;
  std::vector<int64_t> vibrations;
};

}  // namespace barn
