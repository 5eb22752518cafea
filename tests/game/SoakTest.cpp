#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

// Random play: every frame a few random events, touches of up to four fingers (mostly whole
// gestures, now and then a stray phase), arrow keys and the HUD's keys, anywhere on the screen
// and a little outside it.
class RandomPlayer : public InputSource {
 public:
  explicit RandomPlayer(uint32_t start) : random_(start) {}

  void feed(uint64_t, Input& input) override {
    for (const std::string& key : held_) input.feedKeyUp(key);
    held_.clear();
    if (chance(0.08)) {
      static const char* const kKeys[] = {"Up",    "Down", "Left",   "Right",  "Up", "Down", "Left",
                                          "Right", "R",    "Escape", "Return", "F7", "Space"};
      const std::string key = kKeys[pick(std::size(kKeys))];
      input.feedKeyDown(key);
      if (chance(0.5))
        input.feedKeyUp(key);
      else
        held_.push_back(key);
    }
    for (int finger = 0; finger < 4; ++finger) {
      // Finger 0 plays most; the others come and go as extra fingers.
      if (!chance(finger == 0 ? 0.3 : 0.06)) continue;
      auto it = down_.find(finger);
      if (chance(0.03)) {
        static const TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                             TouchPhase::Ended, TouchPhase::Canceled};
        input.feedTouch(finger, kPhases[pick(std::size(kPhases))], somewhere());
      } else if (it == down_.end()) {
        down_[finger] = somewhere();
        input.feedTouch(finger, TouchPhase::Began, down_[finger]);
      } else if (chance(0.25)) {
        input.feedTouch(finger, chance(0.9) ? TouchPhase::Ended : TouchPhase::Canceled, it->second);
        down_.erase(it);
      } else {
        std::uniform_real_distribution<float> step(-200, 200);
        it->second = it->second + Vector2{step(random_), step(random_)};
        input.feedTouch(finger, chance(0.8) ? TouchPhase::Moved : TouchPhase::Stationary, it->second);
      }
    }
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }
  Vector2 somewhere() {
    std::uniform_real_distribution<float> x(-20, 560), y(-20, 980);
    return {x(random_), y(random_)};
  }

  std::mt19937 random_;
  std::map<int, Vector2> down_;
  std::vector<std::string> held_;
};

std::vector<std::string> levelScenes() {
  std::ifstream in(std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "build.json");
  const nlohmann::json build = nlohmann::json::parse(in);
  std::vector<std::string> scenes;
  for (const auto& name : build.at("scenes"))
    if (name.get<std::string>().rfind("FasesOficiais - ", 0) == 0) scenes.push_back(name);
  return scenes;
}

// The random start of each level: BARNSLIDE_SOAK_START replays a failed run (with
// BARNSLIDE_SOAK_SCENE naming its level, to play that one alone); otherwise a fresh one.
uint32_t soakStart(std::random_device& device) {
  if (const char* fixed = std::getenv("BARNSLIDE_SOAK_START"))
    return static_cast<uint32_t>(std::stoul(fixed));
  return device();
}

// Every level scene of the build list played with random input for a bounded number of frames
// (the sanitizer builds report any fault in the code on the way). Whenever the animal rests in a
// level that goes on, on its own, it rests on a cell of the grid.
TEST(SoakTest, EveryLevelTakesRandomInputAndTheAnimalRestsOnTheGrid) {
  constexpr int kFrames = 900;  // fifteen seconds of play per level
  std::vector<std::string> scenes = levelScenes();
  ASSERT_FALSE(scenes.empty());
  if (const char* only = std::getenv("BARNSLIDE_SOAK_SCENE")) scenes = {only};
  std::random_device device;
  int levelsWithMoves = 0;
  for (const std::string& name : scenes) {
    const uint32_t start = soakStart(device);
    SCOPED_TRACE(name + ", random start " + std::to_string(start));
    Engine engine;
    const std::filesystem::path dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "soak");
    RandomPlayer player(start);
    engine.setInputSource(&player);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow(name, &error)) << error;
    int offGrid = 0;
    std::set<std::pair<long, long>> restingCells;
    for (int frame = 0; frame < kFrames; ++frame) {
      engine.frame(1.0f / 60);
      PlayerControl* pig = PlayerControl::instance.get();
      GameManager* manager = GameManager::instance.get();
      if (!pig || !manager || manager->dead || manager->endGame || !pig->object().activeInHierarchy())
        continue;
      if (pig->inMove || !pig->activeCollision) continue;
      // A device holding the animal (a rotating cube turning it, a sticky box carrying it) moves
      // it between cells; it rests on the grid again once it is let go.
      if (pig->playerInAnim || pig->object().parent()) continue;
      const Vector3 at = pig->transform().position();
      restingCells.insert({std::lround(at.x), std::lround(at.z)});
      if (std::fabs(at.x - std::round(at.x)) > 0.01f || std::fabs(at.z - std::round(at.z)) > 0.01f) {
        if (offGrid++ < 3)
          ADD_FAILURE() << "frame " << frame << " in " << engine.activeScene().name()
                        << ": the animal rests off the grid at (" << at.x << ", " << at.z << ")";
      }
    }
    EXPECT_EQ(offGrid, 0);
    if (restingCells.size() > 1) ++levelsWithMoves;
    engine.setInputSource(nullptr);
    removeDataFolder(dataDir);
  }
  // The random play does move the animal: most levels see it rest on more than one cell.
  if (scenes.size() > 1) {
    EXPECT_GE(levelsWithMoves * 2, static_cast<int>(scenes.size()));
  }
}

}  // namespace
}  // namespace barn
