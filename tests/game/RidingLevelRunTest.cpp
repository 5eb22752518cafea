#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "levels/LevelDesign.h"
#include "mechanics/CubeRotations.h"
#include "mechanics/StickyBoxBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kReaction = 0.8f;

levels::Direction directionOf(const std::string& key) {
  return key == "Up"      ? levels::Direction::Up
         : key == "Down"  ? levels::Direction::Down
         : key == "Right" ? levels::Direction::Right
                          : levels::Direction::Left;
}

// A sticky box, named by its path's root object, stopped on a point.
struct BoxStop {
  const char* box;  // the path's root object
  float x, z;
};

// The levels of sticky boxes and rotating cubes played headless through the arrow keys.
class RidingLevelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "ride");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void load(const std::string& level) {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    for (float t = 0; t < 1.0f; t += kFrame) engine.frame(kFrame);  // the loading screen lifts
    pig = PlayerControl::instance.get();
    ASSERT_NE(pig, nullptr);
  }
  // Swipes and steps frames until the animal rests again (or the level ends), then, when a
  // rotating cube has taken it in, until the cube's turn is over and the animal may move again.
  void swipe(const std::string& key) {
    player.keys.push_back(key);
    float t = 0;
    do {
      engine.frame(kFrame);
      t += kFrame;
    } while (t < 4 && !moveIsOver(t));
    SceneObject* holder = pig->object().parent();
    CubeRotations* cube = holder ? holder->getComponent<CubeRotations>() : nullptr;
    if (!cube) return;
    Animator* turn = cube->myAnim.get();
    ASSERT_NE(turn, nullptr);
    for (t = 0; t < 3 && !(turn->isPlaying("BoxRotation") && turn->stateEnded()); t += kFrame)
      engine.frame(kFrame);
    EXPECT_FALSE(pig->playerInAnim) << "the turn gives the animal its input back";
  }
  levels::Cell animalCell() const {
    const Vector3 at = pig->transform().position();
    return {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.z))};
  }
  // Steps frames until every sticky box of `stops` stands stopped on its point with at least
  // `kReaction` of its stop ahead, the time a player takes to swipe and slide up to it (at most
  // 30 seconds).
  bool waitForBoxes(const std::vector<BoxStop>& stops) {
    std::vector<const StickyBoxBehaviour*> boxes;
    for (const BoxStop& stop : stops) {
      SceneObject* path = engine.find(stop.box);
      SceneObject* body = path ? path->child(0) : nullptr;
      boxes.push_back(body ? body->getComponent<StickyBoxBehaviour>() : nullptr);
      if (!boxes.back()) {
        ADD_FAILURE() << "no sticky box " << stop.box;
        return false;
      }
    }
    auto ready = [&](size_t i) {
      const Vector3 at = boxes[i]->transform().position();
      return !boxes[i]->canMove && std::hypot(at.x - stops[i].x, at.z - stops[i].z) < 1e-3f &&
             boxes[i]->idleTime - boxes[i]->stopwatch >= kReaction;
    };
    for (float t = 0; t < 30; t += kFrame) {
      bool all = true;
      for (size_t i = 0; i < boxes.size(); ++i) all = all && ready(i);
      if (all) return true;
      engine.frame(kFrame);
    }
    ADD_FAILURE() << "the sticky boxes never stood where the swipe needs them";
    return false;
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
  PlayerControl* pig = nullptr;
};

// Every level is won along the level tool's shortest way, and after every swipe the animal rests
// on the cell the tool foresaw: a cube's turn carries it where the tool says, and a sticky box
// waiting on its starting cell stops it as the tool's wall does (each swipe waits for the boxes
// to stand there).
class ToolWayRunTest : public RidingLevelRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ToolWayRunTest, TheToolsWayWinsAndEverySwipeEndsWhereTheToolSays) {
  const std::string level = GetParam();
  const std::optional<levels::LevelDesign> shipped = shippedLevelDesign(level);
  ASSERT_TRUE(shipped);
  const levels::LevelDesign& design = *shipped;
  load(level);
  std::vector<std::string> names;
  std::vector<BoxStop> boxStarts;
  for (SceneObject* wall : engine.findAllWithTag("Wall"))
    if (wall->getComponent<StickyBoxBehaviour>()) names.push_back(wall->parent()->name());
  for (const std::string& name : names) {
    const Vector3 start = engine.find(name)->child(0)->transform().position();
    boxStarts.push_back({name.c_str(), start.x, start.z});
  }
  const std::vector<std::string> keys = levelSolution(level);
  ASSERT_FALSE(keys.empty());
  levels::Cell at = design.start;
  bool turned = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i] + " (swipe " + std::to_string(i + 1) + ")");
    ASSERT_TRUE(waitForBoxes(boxStarts));
    const levels::Direction direction = directionOf(keys[i]);
    const levels::Slide foreseen = levels::slide(design, at, direction);
    // A slide ends off its own line only where a cube turned the animal round.
    const bool alongX = direction == levels::Direction::Right || direction == levels::Direction::Left;
    turned = turned || (alongX ? foreseen.end.y != at.y : foreseen.end.x != at.x);
    swipe(keys[i]);
    ASSERT_FALSE(GameManager::instance->dead);
    if (foreseen.outcome == levels::SlideOutcome::Win) break;
    ASSERT_EQ(foreseen.outcome, levels::SlideOutcome::Rest);
    EXPECT_EQ(animalCell(), foreseen.end) << "at (" << animalCell().x << ", " << animalCell().y << ")";
    at = foreseen.end;
  }
  const bool hasCubes = std::any_of(design.devices.begin(), design.devices.end(), [](const auto& device) {
    return device.kind == levels::DeviceKind::RotatingCube;
  });
  EXPECT_EQ(turned, hasCubes) << "the way goes round a cube exactly in the cube levels";
  EXPECT_TRUE(GameManager::instance->endGame) << level << ": the goal was not reached";
}

INSTANTIATE_TEST_SUITE_P(Levels, ToolWayRunTest, ::testing::Values("6A", "6B", "6C", "7A", "7B", "7C"),
                         [](const auto& testInfo) { return "Level" + std::string(testInfo.param); });

// The sticky box levels are won by riding: each swipe waits until the boxes it needs have
// stopped where the ride starts or ends. The level tool counts the way with every box waiting
// on its starting cell; riding takes fewer swipes.
struct RideStep {
  std::vector<BoxStop> waits;
  const char* key;
  float restX, restZ;  // where the animal comes to rest (unless it reaches the goal)
};
struct RideRun {
  const char* level;
  std::vector<RideStep> steps;
};

class StickyBoxLevelRunTest : public RidingLevelRunTest, public ::testing::WithParamInterface<RideRun> {};

TEST_P(StickyBoxLevelRunTest, RidingTheBoxesWins) {
  const RideRun& run = GetParam();
  load(run.level);
  for (const RideStep& step : run.steps) {
    SCOPED_TRACE(step.key);
    ASSERT_TRUE(waitForBoxes(step.waits));
    const Vector3 before = pig->transform().position();
    swipe(step.key);
    ASSERT_FALSE(GameManager::instance->dead);
    if (GameManager::instance->endGame) break;
    const Vector3 at = pig->transform().position();
    EXPECT_NEAR(at.x, step.restX, 1e-3f) << "from " << before.x << ", " << before.z;
    EXPECT_NEAR(at.z, step.restZ, 1e-3f) << "from " << before.x << ", " << before.z;
  }
  EXPECT_TRUE(GameManager::instance->endGame) << run.level << ": the goal was not reached";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StickyBoxLevelRunTest,
    ::testing::Values(
        // Down onto the box's sticky top; it carries the animal east under the goal.
        RideRun{"6A", {{{{"Sticky Box", 2, 6}}, "Down", 2, 7}, {{{"Sticky Box", 6, 6}}, "Up", 6, 11}}},
        // Right into the box's sticky west side; it carries the animal north.
        RideRun{"6B",
                {{{{"Sticky Box", 5, 3}}, "Right", 4, 3},
                 {{{"Sticky Box", 5, 10}}, "Left", 1, 10},
                 {{}, "Up", 1, 13}}},
        // Two rides: east on the first box, then up into the second, which carries it west.
        RideRun{"6C",
                {{{{"Sticky Box 1", 2, 4}}, "Down", 2, 5},
                 {{{"Sticky Box 1", 7, 4}, {"Sticky Box 2", 7, 10}}, "Up", 7, 9},
                 {{{"Sticky Box 2", 3, 10}}, "Left", 1, 9},
                 {{}, "Up", 1, 14}}}),
    [](const auto& testInfo) { return "Level" + std::string(testInfo.param.level); });

}  // namespace
}  // namespace barn
