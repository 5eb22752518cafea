#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "game/GameManager.h"
#include "mechanics/ET_Bullet.h"
#include "mechanics/ET_Enemy.h"
#include "persistence/JsonLoad.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 1.0f / 60;

// The alien levels are won through the real input path. The aliens walk and shoot and decide
// the route, so each swipe waits for what the player would wait for: an alien (the "ET" body
// under the device's root) or another device's deadly part at a spot, an alien ready to take a
// hit (its shield down, not shooting) or an escape fence sunk. Every swipe also waits until no alien's bullet
// is out, as a player waits for a shot to fizzle.
struct Wait {
  const char* device;  // the device's root object
  float x = 0, z = 0;  // where its moving part must be...
  float within = -1;   // ...to this distance; below zero: an alien ready to be hit, or a fence
                       // that has sunk
};
struct Swipe {
  const char* key;
  std::vector<Wait> waits;
};
struct AlienRun {
  const char* level;
  std::vector<Swipe> swipes;
  // The run beats every alien of the level on its way, which the solver never does (to it an
  // alien never runs out of lives); otherwise it follows the solver's fewest moves.
  bool beatsTheAliens = false;
  // The run ends at the final trigger, the game's way out, rather than at a goal.
  bool leavesTheGame = false;
};

// Three hits on an alien that blocks the way up, each waiting for its shield to drop, then the
// slide through it.
std::vector<Swipe> defeatFrom(const char* key, const char* alien) {
  std::vector<Swipe> swipes;
  for (int slide = 0; slide < 4; ++slide) swipes.push_back({key, {{alien}}});
  return swipes;
}

std::vector<Swipe> operator+(std::vector<Swipe> a, const std::vector<Swipe>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<AlienRun>& alienRuns() {
  static const std::vector<AlienRun> runs{
      // The alien walks up and down in the walled middle: three hits from below, then through.
      AlienRun{"18A", defeatFrom("Up", "Alien"), true},
      // The alien patrols the middle row: cross it at the right wall while it is at the left.
      AlienRun{"18B",
               {{"Right", {}}, {"Up", {{"Alien", 1, 9, 2.0f}}}, {"Left", {}}, {"Up", {}}, {"Left", {}}}},
      // The saw shuttles across the way up the right wall, below the alien's beat by the coins.
      AlienRun{"18C",
               {{"Right", {}},
                {"Up", {}},
                {"Left", {}},
                {"Up", {}},
                {"Right", {}},
                {"Up", {{"Saw", 5, 11, 0.4f}}},
                {"Left", {}}}},
      // Up across the blade's flight as it reaches the reflector; then the alien sends the
      // animal back along its row, the way to the goal.
      AlienRun{"19A",
               {{"Right", {}},
                {"Up", {}},
                {"Left", {}},
                {"Up", {{"Cannon 1", 6.3f, 7, 0.4f}}},
                {"Right", {}},
                {"Up", {}},
                {"Right", {}}}},
      // Up past the alien's beat while the saw above it is at the far end of its track.
      AlienRun{"19B",
               {{"Right", {}},
                {"Up", {}},
                {"Left", {}},
                {"Up", {}},
                {"Left", {}},
                {"Up", {{"Saw", 7, 10, 0.5f}}},
                {"Left", {}},
                {"Down", {}}}},
      // Past the saw's column at its low end, up across the blade as it reaches the reflector,
      // round the top alien's beat.
      AlienRun{"19C",
               {{"Right", {}},
                {"Up", {}},
                {"Left", {{"Saw", 6, 2, 0.4f}}},
                {"Up", {{"Cannon 1", 7.3f, 8, 0.5f}}},
                {"Right", {}},
                {"Up", {}},
                {"Left", {}},
                {"Up", {}},
                {"Left", {}}}},
      // Up across the blade as it reaches the reflector, past the alien standing guard by the
      // top row.
      AlienRun{"20A",
               {{"Left", {}},
                {"Up", {}},
                {"Right", {}},
                {"Up", {{"Cannon 1", 1.7f, 7, 0.5f}}},
                {"Right", {}},
                {"Up", {}},
                {"Left", {}}}},
      // Up past the alien's beat while the saw is at the far end of its track.
      AlienRun{"20B",
               {{"Left", {}},
                {"Up", {}},
                {"Right", {}},
                {"Up", {}},
                {"Right", {}},
                {"Up", {{"Saw", 1, 10, 0.5f}}},
                {"Right", {}},
                {"Down", {}}}},
      // The boss: three hits from below and the slide through it paint the mud of its lane;
      // the rest of the mud lies along the row above, and the escape fence sinks once the last
      // square is painted, opening the way up to the final trigger.
      AlienRun{"20C",
               defeatFrom("Up", "Boss") +
                   std::vector<Swipe>{{"Left", {}}, {"Right", {}}, {"Up", {{"Escape Fence"}}}},
               true, true},
  };
  return runs;
}

class AlienLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "alienrun");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) engine.frame(kFrame);
  }
  void untilAtRest() {
    for (float t = 0; t < 4; t += kFrame) {
      engine.frame(kFrame);
      if (moveIsOver(t)) return;
    }
  }
  template <typename T>
  std::vector<T*> everywhere() {
    std::vector<T*> found;
    for (auto& root : engine.activeScene().roots()) root->getComponentsInChildren(found, false);
    return found;
  }
  bool bulletOut() {
    std::vector<ET_Bullet*> bullets = everywhere<ET_Bullet>();
    return std::any_of(bullets.begin(), bullets.end(),
                       [](ET_Bullet* bullet) { return bullet->object().activeSelf(); });
  }
  static void deadlyParts(const SceneObject& object, std::vector<const SceneObject*>& parts) {
    for (const auto& child : object.children()) {
      if (!child->activeInHierarchy()) continue;
      if (child->tag() == "Damage" || child->tag() == "ET") parts.push_back(child.get());
      deadlyParts(*child, parts);
    }
  }
  static bool hasWall(const SceneObject& object) {
    for (const auto& child : object.children())
      if (child->activeInHierarchy() && (child->tag() == "Wall" || hasWall(*child))) return true;
    return false;
  }
  bool holds(const Wait& wait) {
    SceneObject* root = engine.find(wait.device);
    if (!root) {
      ADD_FAILURE() << "no device " << wait.device;
      return true;
    }
    if (wait.within < 0) {
      ET_Enemy* alien = root->getComponentInChildren<ET_Enemy>(false);
      if (alien) return !alien->invunerabled && !alien->inDamage && !alien->inShoot;
      return !hasWall(*root);  // a fence that has sunk
    }
    std::vector<const SceneObject*> parts;
    deadlyParts(*root, parts);
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const SceneObject* part) {
      const Vector3 at = part->transform().position();
      return part->tag() == "Damage" && part->getComponent<ET_Bullet>()
                 ? true  // an alien's bullet: every swipe waits for those anyway
                 : std::hypot(at.x - wait.x, at.z - wait.z) <= wait.within;
    });
  }
  void waitFor(const std::vector<Wait>& waits) {
    for (float t = 0; t < 12; t += kFrame) {
      if (!bulletOut() && std::all_of(waits.begin(), waits.end(), [&](const Wait& w) { return holds(w); }))
        return;
      engine.frame(kFrame);
    }
    ADD_FAILURE() << "the level never became safe for the swipe";
  }

  // The animal, the aliens and their bullets in flight, for a run that went wrong.
  std::string whereThingsAre() {
    auto at = [](const SceneObject& object) {
      const Vector3 p = object.transform().position();
      return " (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
    };
    std::string text = "the animal at" + at(PlayerControl::instance->object());
    for (ET_Enemy* alien : everywhere<ET_Enemy>()) text += ", an alien at" + at(alien->object());
    for (ET_Bullet* bullet : everywhere<ET_Bullet>()) text += ", a bullet at" + at(bullet->object());
    return text;
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

// Each run plays in normal and in hard mode, where the saws and blades are faster.
class AlienLevelRunTest : public AlienLevelTest,
                          public ::testing::WithParamInterface<std::tuple<AlienRun, bool>> {};

TEST_P(AlienLevelRunTest, TheScriptedSwipesWinTheLevel) {
  const auto& [plan, hard] = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + std::string(plan.level)));
  JsonLoad::instance->valores.dificuty = hard ? 1 : 0;  // read by the devices on their first frame
  if (!plan.beatsTheAliens) {
    std::vector<std::string> keys;
    for (const Swipe& swipe : plan.swipes) keys.push_back(swipe.key);
    EXPECT_EQ(keys, levelSolution(plan.level)) << "the run no longer follows the fewest moves";
  }
  run(1.0f);  // the loading screen lifts
  int index = 0;
  for (const Swipe& swipe : plan.swipes) {
    SCOPED_TRACE("swipe " + std::to_string(++index) + " " + swipe.key);
    waitFor(swipe.waits);
    player.keys.push_back(swipe.key);
    untilAtRest();
    ASSERT_FALSE(GameManager::instance->dead) << plan.level << ": killed; " << whereThingsAre();
  }
  if (plan.beatsTheAliens) {
    for (ET_Enemy* alien : everywhere<ET_Enemy>()) EXPECT_TRUE(alien->death) << alien->object().name();
  }
  if (plan.leavesTheGame) {
    // The final trigger, the game's way out, opens the final scene a second later.
    EXPECT_FALSE(GameManager::instance->endGame);
    run(1.2f);
    EXPECT_EQ(engine.activeScene().name(), "Final Scene")
        << plan.level << ": the final trigger was not reached";
  } else {
    EXPECT_TRUE(GameManager::instance->endGame) << plan.level << ": the goal was not reached";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, AlienLevelRunTest,
                         ::testing::Combine(::testing::ValuesIn(alienRuns()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<AlienRun, bool>>& run) {
                           return "Level" + std::string(std::get<0>(run.param).level) +
                                  (std::get<1>(run.param) ? "Hard" : "Normal");
                         });

// The game's last level, the highest of the build list, carries both end marks (its stage skip
// opens the final pop-up, not a missing next level); no other sub-stage carries either.
TEST_F(AlienLevelTest, OnlyTheLastLevelCarriesTheEndMarks) {
  const std::string prefix = "FasesOficiais - ";
  std::vector<std::pair<int, std::string>> lastStages;
  for (const std::string& scene : engine.sceneSource()->buildList())
    if (scene.compare(0, prefix.size(), prefix) == 0 && scene.back() == 'C')
      lastStages.emplace_back(std::atoi(scene.c_str() + prefix.size()), scene);
  ASSERT_FALSE(lastStages.empty());
  const int highest = std::max_element(lastStages.begin(), lastStages.end())->first;
  for (const auto& [level, scene] : lastStages) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine.loadSceneNow(scene));
    EXPECT_EQ(GameManager::instance->lastLevel, level == highest);
    EXPECT_EQ(GameManager::instance->lastLevelGame, level == highest);
  }
}

}  // namespace
}  // namespace barn
