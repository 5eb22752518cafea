#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameSetup.h"
#include "game/GameManager.h"
#include "mechanics/EspinhosPassagem.h"
#include "mechanics/MecanicWatherFallChild.h"
#include "persistence/JsonLoad.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The levels where a moving device decides the route are won along the solver's shortest way
// through the real input path, each swipe waiting, where the route crosses a device, until that
// device stands where the slide past it is safe.
struct SafeSpot {
  const char* device;  // the device's root object
  float x, z;          // where the moving part must be...
  float within;        // ...to this distance, before the swipe
  float lead = 0;      // ...this many seconds after the swipe, going on as it moves now
};
struct TimedSwipe {
  const char* key;
  std::vector<SafeSpot> waits;
  // Spike traps the slide runs over again soon after arming them (their root objects): it
  // waits until each has gone back in.
  std::vector<const char*> trapsBackIn = {};
};
struct DeviceRun {
  const char* level;
  std::vector<TimedSwipe> swipes;
};

const std::vector<DeviceRun>& deviceRuns() {
  static const std::vector<DeviceRun> runs{

      // The saw shuttles across the way up: go when it is at the far wall.
      DeviceRun{"4A", {{"Up", {{"Saw", 1, 6, 0.3f}}}, {"Left", {}}}},
      DeviceRun{
          "4B",
          {{"Up", {{"Saw 1", 5, 4, 0.3f}}}, {"Right", {}}, {"Up", {{"Saw 2", 5, 10, 0.3f}}}, {"Left", {}}}},
      DeviceRun{"4C",
                {{"Right", {}},
                 {"Down", {}},
                 {"Right", {{"Saw 1", 7, 12, 0.3f}}},
                 {"Down", {{"Saw 2", 3, 3, 0.3f}}},
                 {"Left", {}},
                 {"Up", {{"Saw 2", 8, 3, 0.3f}}},
                 {"Left", {}}}},
      // A blade flies between the cannon and the reflector across the way up: go as it reaches
      // the reflector.
      DeviceRun{"5A", {{"Up", {{"Cannon 1", 6.3f, 7, 0.4f}}}, {"Left", {}}}},
      DeviceRun{
          "5B",
          {{"Up", {{"Cannon 1", 6.3f, 3, 0.6f}}}, {"Right", {{"Cannon 2", 5, 12.3f, 0.4f}}}, {"Up", {}}}},
      DeviceRun{"5C",
                {{"Right", {}},
                 {"Up", {{"Cannon 2", 7.3f, 7, 0.4f}}},
                 {"Left", {}},
                 {"Up", {{"Cannon 1", 6.1f, 11, 2.2f}}}}},
      // The wolves retrace the animal's resting points: kept ahead of them, no swipe waits. In 8C
      // and 9C a saw guards the coins at the top, off the way.
      DeviceRun{"8A", {{"Right", {}}, {"Up", {}}, {"Left", {}}, {"Up", {}}}},
      DeviceRun{"8B", {{"Right", {}}, {"Up", {}}, {"Left", {}}, {"Up", {}}, {"Right", {}}}},
      DeviceRun{"8C", {{"Down", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}, {"Down", {}}, {"Right", {}}}},
      // Through the portals, and in 9B and 9C with a wolf following through them.
      DeviceRun{"9A", {{"Up", {}}, {"Left", {}}, {"Down", {}}, {"Left", {}}}},
      DeviceRun{"9B", {{"Down", {}}, {"Down", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}}},
      DeviceRun{
          "9C",
          {{"Right", {}}, {"Up", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}, {"Down", {}}, {"Right", {}}}},
      // Spike traps rise after the animal has run over them: coming back over one soon after, the
      // swipe waits until it is back in. Their cells at the ends of slides are stops to keep off.
      DeviceRun{"10A", {{"Right", {}}, {"Up", {}}, {"Left", {}}, {"Down", {}}}},
      DeviceRun{
          "10B",
          {{"Right", {}}, {"Up", {}}, {"Right", {}}, {"Down", {}}, {"Left", {}, {"Trap 1"}}, {"Up", {}}}},
      // 10C: a saw shuttles across the way down.
      DeviceRun{"10C",
                {{"Down", {}},
                 {"Right", {}},
                 {"Down", {{"Saw", 2, 7, 0.3f}}},
                 {"Left", {}},
                 {"Down", {}},
                 {"Right", {}},
                 {"Up", {}}}},
      // Traps with low walls, whose spikes shoot across the cell, among the plain ones.
      DeviceRun{"11A", {{"Down", {}}, {"Left", {}}, {"Up", {}}, {"Right", {}}}},
      DeviceRun{"11B", {{"Left", {}}, {"Down", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}, {"Up", {}}}},
      DeviceRun{
          "11C",
          {{"Left", {}}, {"Up", {}}, {"Right", {}}, {"Down", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}}},
      // The waterfall, crossed on its gliding bale: each crossing waits until the bale will be
      // where the animal meets the water.
      DeviceRun{"12A",
                {{"Right", {}}, {"Up", {{"Waterfall", 6, 6, 0.25f, 0.25f}}}, {"Left", {}}, {"Down", {}}}},
      DeviceRun{"12B",
                {{"Up", {{"Waterfall", 5, 7, 0.25f, 0.35f}}},
                 {"Right", {}},
                 {"Down", {{"Waterfall", 6, 7, 0.25f, 0.55f}}},
                 {"Left", {}},
                 {"Up", {{"Waterfall", 3, 7, 0.25f, 0.05f}}}}},
      DeviceRun{"12C",
                {{"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Waterfall 2", 6, 5, 0.25f, 0.05f}}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Waterfall 1", 7, 10, 0.25f, 0.05f}}}}},
      // The waterfall among spike traps; in 13C a saw shuttles across the way to the goal.
      DeviceRun{"13A",
                {{"Down", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Waterfall", 4, 7, 0.25f, 0.05f}}},
                 {"Left", {}}}},
      DeviceRun{"13B",
                {{"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Waterfall", 5, 10, 0.25f, 0.05f}}},
                 {"Left", {}},
                 {"Down", {}},
                 {"Right", {}}}},
      DeviceRun{"13C",
                {{"Up", {}},
                 {"Right", {}},
                 {"Up", {{"Waterfall 2", 2, 5, 0.25f, 0.05f}}},
                 {"Left", {}},
                 {"Down", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Waterfall 1", 7, 10, 0.25f, 0.05f}, {"Saw", 1, 12, 3.0f}}}}},
      // Mud levels are won on painting the last square, gates open for the carrot held. The saws
      // of 15A and 15C shuttle across the way up and down, the blade of 15B flies across the
      // last column: go when they are at the far end (the blade: up as it reaches the wall, a long
      // way behind it; down, a short way, as it leaves the cannon).
      DeviceRun{"14A", {{"Up", {}}, {"Right", {}}, {"Down", {}}}},
      DeviceRun{
          "14B",
          {{"Up", {}}, {"Right", {}}, {"Left", {}}, {"Down", {}}, {"Right", {}}, {"Up", {}}, {"Right", {}}}},
      DeviceRun{"14C",
                {{"Up", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Down", {}},
                 {"Right", {}},
                 {"Left", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Down", {}}}},
      DeviceRun{"15A", {{"Up", {{"Saw", 7, 7, 0.3f}}}, {"Right", {}}, {"Down", {{"Saw", 1, 7, 0.3f}}}}},
      DeviceRun{"15B",
                {{"Up", {{"Cannon 1", 7.4f, 9, 0.5f}}},
                 {"Left", {}},
                 {"Right", {}},
                 {"Down", {{"Cannon 1", 1.7f, 9, 0.4f}}},
                 {"Left", {}},
                 {"Up", {}},
                 {"Left", {}}}},
      DeviceRun{"15C",
                {{"Up", {}},
                 {"Left", {}},
                 {"Up", {{"Saw", 8, 12, 0.3f}}},
                 {"Right", {}},
                 {"Down", {{"Saw", 1, 12, 0.3f}}},
                 {"Left", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Down", {}}}},
      DeviceRun{"16A", {{"Right", {}}, {"Up", {}}, {"Left", {}}}},
      DeviceRun{"16B", {{"Up", {}}, {"Right", {}}, {"Left", {}}, {"Up", {}}, {"Right", {}}, {"Down", {}}}},
      DeviceRun{"16C",
                {{"Left", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}}}},
      DeviceRun{"17A", {{"Right", {}}, {"Up", {}}, {"Left", {}}}},
      DeviceRun{"17B", {{"Up", {}}, {"Right", {}}, {"Up", {}}, {"Left", {}}, {"Up", {}}, {"Right", {}}}},
      DeviceRun{"17C",
                {{"Left", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Down", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {}},
                 {"Right", {}}}}};
  return runs;
}

// The challenge: blades fly faster than in level 5 across its longer way; the saw guards the
// top coins, off the way.
const std::vector<DeviceRun>& namedLevelRuns() {
  static const std::vector<DeviceRun> runs{
      DeviceRun{"FasesAdventure - 1",
                {{"Right", {}},
                 {"Up", {{"Cannon 2", 7.3f, 4, 0.4f}}},
                 {"Left", {}},
                 {"Up", {}},
                 {"Right", {}},
                 {"Up", {}},
                 {"Left", {}},
                 {"Up", {}}}},
  };
  return runs;
}

// The device level that the end-of-levels tests mark as the last one.
const DeviceRun& endMarksRun() {
  return deviceRuns().back();
}

// Plays the real level scenes headless as a player would: arrow keys along each level's
// shortest solution, then a tap on the win panel's next button.
class LevelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "run");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Steps frames until the animal rests again (or the level ends), at most `limit` seconds.
  void untilAtRest(float limit = 4.0f) {
    for (float t = 0; t < limit; t += 1.0f / 60) {
      engine.frame(1.0f / 60);
      if (moveIsOver(t)) return;
    }
  }
  void tapControlBoundTo(const std::string& binding) {
    for (auto& control : dumpControls(engine)) {
      if (control.value("binding", "") != binding || !control.value("active", false)) continue;
      auto rect = control["rect"];
      Vector2 centre{rect[0].get<float>() + rect[2].get<float>() / 2,
                     rect[1].get<float>() + rect[3].get<float>() / 2};
      player.touches.push_back({TouchPhase::Began, centre});
      player.touches.push_back({TouchPhase::Ended, centre});
      return;
    }
    ADD_FAILURE() << "no active control bound to " << binding;
  }
  void playLevel(const std::string& level) {
    ASSERT_EQ(engine.activeScene().name(), "FasesOficiais - " + level);
    run(1.0f);  // the loading screen lifts
    const std::vector<std::string> solution = levelSolution(level);
    ASSERT_FALSE(solution.empty()) << level;
    for (const std::string& key : solution) {
      player.keys.push_back(key);
      untilAtRest();
    }
    ASSERT_TRUE(GameManager::instance) << level;
    EXPECT_TRUE(GameManager::instance->endGame) << level << ": the goal was not reached";
    EXPECT_FALSE(GameManager::instance->dead) << level;
  }

  // The moving parts of a device in play: its shown descendants tagged "Damage" (a saw's blade,
  // a cannon's blades in flight) or carrying a waterfall's safe zone (its bale).
  static void movingParts(const SceneObject& object, std::vector<const SceneObject*>& parts) {
    for (const auto& child : object.children()) {
      if (!child->activeInHierarchy()) continue;
      if (child->tag() == "Damage" || child->getComponent<MecanicWatherFallChild>())
        parts.push_back(child.get());
      movingParts(*child, parts);
    }
  }
  // Whether the device has a moving part in play and every one of them is at the spot (or will
  // be, `spot.lead` seconds on at the speed it moved over the last frame).
  bool standsAt(const SafeSpot& spot) {
    SceneObject* root = engine.find(spot.device);
    if (!root) {
      ADD_FAILURE() << "no device " << spot.device;
      return true;
    }
    std::vector<const SceneObject*> parts;
    movingParts(*root, parts);
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const SceneObject* part) {
      Vector3 at = part->transform().position();
      if (spot.lead > 0) {
        auto seen = lastSeen.find(part);
        const Vector3 before = seen == lastSeen.end() ? at : seen->second;
        lastSeen[part] = at;
        if (seen == lastSeen.end()) return false;  // its motion is not known yet
        at = at + (at - before) * (spot.lead * 60);
      }
      return std::hypot(at.x - spot.x, at.z - spot.z) <= spot.within;
    });
  }
  bool trapIsIn(const char* name) {
    SceneObject* root = engine.find(name);
    EspinhosPassagem* trap = root ? root->getComponent<EspinhosPassagem>() : nullptr;
    if (!trap) {
      ADD_FAILURE() << "no spike trap " << name;
      return true;
    }
    return !trap->active;
  }
  // Steps frames until every device of `waits` stands at its spot and every trap of `traps` is
  // back in (at most 10 seconds).
  void waitFor(const std::vector<SafeSpot>& waits, const std::vector<const char*>& traps = {}) {
    lastSeen.clear();
    for (float t = 0; t < 10; t += 1.0f / 60) {
      if (std::all_of(waits.begin(), waits.end(), [&](const SafeSpot& spot) { return standsAt(spot); }) &&
          std::all_of(traps.begin(), traps.end(), [&](const char* trap) { return trapIsIn(trap); }))
        return;
      engine.frame(1.0f / 60);
    }
    ADD_FAILURE() << "the devices never stood where the swipe is safe";
  }
  // Plays the loaded level scene along `plan`.
  void playDeviceRun(const DeviceRun& plan) {
    const std::string level = plan.level;
    ASSERT_EQ(engine.activeScene().name(), levels::levelSceneName(level));
    run(1.0f);  // the loading screen lifts
    std::vector<std::string> keys;
    for (const TimedSwipe& swipe : plan.swipes) keys.push_back(swipe.key);
    EXPECT_EQ(keys, levelSolution(level)) << "the run no longer follows the fewest moves";
    for (const TimedSwipe& swipe : plan.swipes) {
      waitFor(swipe.waits, swipe.trapsBackIn);
      player.keys.push_back(swipe.key);
      untilAtRest();
      ASSERT_FALSE(GameManager::instance->dead) << level << ": killed on the swipe " << swipe.key;
    }
    EXPECT_TRUE(GameManager::instance->endGame) << level << ": the goal was not reached";
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
  std::map<const SceneObject*, Vector3> lastSeen;  // where each moving part stood a frame ago
};

TEST_F(LevelRunTest, FullRunFromOneAToTwoAStoresTheProgress) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  for (const char* level : {"1A", "1B", "1C"}) {
    SCOPED_TRACE(level);
    playLevel(level);
    GameManager& manager = *GameManager::instance;
    EXPECT_GT(manager.allCoinsInLevel, 0);
    EXPECT_LE(manager.actualCoinsInLevel, manager.allCoinsInLevel);
    EXPECT_GE(JsonLoad::instance->valores.actualCoins, manager.actualCoinsInLevel);
    run(2.5f);  // the win panel opens and its tap guard goes
    // The panel's opening rated the level: thirds of the scene's coins.
    int third = manager.allCoinsInLevel / 3;
    int expectedStars = manager.actualCoinsInLevel < third       ? 1
                        : manager.actualCoinsInLevel < 2 * third ? 2
                                                                 : 3;
    EXPECT_EQ(manager.allStarsLevel, expectedStars);
    tapControlBoundTo("GameManager.NextScene");
    run(1.2f);
  }
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 2A");
  std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"actualLevel\": 2"), std::string::npos) << *saved;
  EXPECT_EQ(JsonLoad::instance->valores.actualLevel, 2);
}

TEST_F(LevelRunTest, DeathInSubStageARestartsTheLevelAfterTheDelay) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.0f);
  ASSERT_TRUE(PlayerControl::instance);
  PlayerControl::instance->DeathPlayer(0);
  EXPECT_TRUE(GameManager::instance->dead);
  Scene* before = &engine.activeScene();
  run(1.7f);
  EXPECT_EQ(&engine.activeScene(), before);
  run(0.3f);
  EXPECT_NE(&engine.activeScene(), before);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 1A");
}

// Each run plays in normal and in hard mode, where saws and blades are faster by their factors.
class DeviceLevelRunTest : public LevelRunTest,
                           public ::testing::WithParamInterface<std::tuple<DeviceRun, bool>> {};

TEST_P(DeviceLevelRunTest, TheShortestWayWinsWhenTheSwipesWaitForTheDevices) {
  const auto& [plan, hard] = GetParam();
  ASSERT_TRUE(engine.loadSceneNow(levels::levelSceneName(plan.level)));
  JsonLoad::instance->valores.dificuty = hard ? 1 : 0;  // read by the devices on their first frame
  playDeviceRun(plan);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeviceLevelRunTest,
                         ::testing::Combine(::testing::ValuesIn(deviceRuns()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<DeviceRun, bool>>& run) {
                           return "Level" + std::string(std::get<0>(run.param).level) +
                                  (std::get<1>(run.param) ? "Hard" : "Normal");
                         });

INSTANTIATE_TEST_SUITE_P(NamedLevels, DeviceLevelRunTest,
                         ::testing::Combine(::testing::ValuesIn(namedLevelRuns()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<DeviceRun, bool>>& run) {
                           std::string name;
                           for (char c : std::string(std::get<0>(run.param).level))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name + (std::get<1>(run.param) ? "Hard" : "Normal");
                         });

// The number of the level after the last one the build list holds.
int levelAfterTheLast(const Engine& engine) {
  const std::string prefix = "FasesOficiais - ";
  int last = 0;
  for (const std::string& entry : engine.sceneSource()->buildList())
    if (entry.size() > prefix.size() + 1 && entry.compare(0, prefix.size(), prefix) == 0)
      last = std::max(last, std::atoi(entry.c_str() + prefix.size()));
  return last + 1;
}

// A level whose next scene is missing from the build list (here the level after the last one
// there is): its next button refuses with one log line and the win panel stays in view and
// usable. The win itself is called as the goal calls it: the panel is what counts here.
TEST_F(LevelRunTest, NextSceneMissingFromTheBuildListLeavesTheWinPanelUsable) {
  const std::string scene = "FasesOficiais - " + std::string(endMarksRun().level);
  ASSERT_TRUE(engine.loadSceneNow(scene));
  const std::string missing = "FasesOficiais - " + std::to_string(levelAfterTheLast(engine)) + "A";
  GameManager::instance->lastLevel = false;
  run(1.0f);                                   // the loading screen lifts
  GameManager::instance->nextScene = missing;  // in place of the level that follows
  GameManager::instance->WinGame();
  run(2.5f);
  UIManager& hud = *UIManager::instance;
  const std::string refusal = "Scene '" + missing + "' cannot be loaded: it is not in the build list";
  for (int tap = 1; tap <= 2; ++tap) {
    SCOPED_TRACE(tap);
    tapControlBoundTo("GameManager.NextScene");
    run(1.2f);
    EXPECT_EQ(Log::global().count(refusal), tap);
    EXPECT_FALSE(hud.goLoadScream->activeInHierarchy()) << "the loading screen covers the level";
    EXPECT_TRUE(hud.winHudArcade->activeInHierarchy());
  }
  EXPECT_EQ(engine.activeScene().name(), scene);
}

// A level marked as the last one ends the levels there are. Marked as the end of the whole game,
// a win there opens the final scene with its credits; marked as the last level for now, it opens
// the win panel, whose next control shows the end pop-up instead of loading a scene. The progress
// is saved either way.
class LastLevelRunTest : public LevelRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LastLevelRunTest, WinningTheLastLevelShowsTheWinPanelThenItsEndPopUp) {
  const bool endOfTheGame = GetParam();
  const std::string scene = "FasesOficiais - " + std::string(endMarksRun().level);
  ASSERT_TRUE(engine.loadSceneNow(scene));
  GameManager::instance->lastLevel = true;
  GameManager::instance->lastLevelGame = endOfTheGame;
  playDeviceRun(endMarksRun());
  run(2.5f);
  if (endOfTheGame) {
    EXPECT_EQ(engine.activeScene().name(), "Final Scene");
    EXPECT_EQ(JsonLoad::instance->valores.actualLevel, std::stoi(endMarksRun().level) + 1);
    return;
  }
  UIManager& hud = *UIManager::instance;
  ASSERT_TRUE(hud.winHudArcade);
  EXPECT_TRUE(hud.winHudArcade->activeInHierarchy()) << "the win panel did not open";
  tapControlBoundTo("GameManager.NextScene");
  run(1.2f);
  EXPECT_EQ(engine.activeScene().name(), scene);
  SceneObject* shown = (endOfTheGame ? hud.popUpEngGameFinal : hud.popUpEndGame).get();
  SceneObject* hidden = (endOfTheGame ? hud.popUpEndGame : hud.popUpEngGameFinal).get();
  ASSERT_TRUE(shown && hidden);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(Log::global().contains("UimanagerLastFase"));
  EXPECT_EQ(JsonLoad::instance->valores.actualLevel, std::stoi(endMarksRun().level) + 1);
}

INSTANTIATE_TEST_SUITE_P(EndMarks, LastLevelRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mark) {
                           return mark.param ? std::string("EndOfTheGame") : std::string("LastLevelForNow");
                         });

}  // namespace
}  // namespace barn
