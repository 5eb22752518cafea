#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "game/GameManager.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 1.0f / 60;

// An animal that stops to rest on a hunter level is caught: the wolf retraces its resting points,
// through a portal where the animal went through one, and kills it where it waits.
struct Dawdle {
  const char* level;
  const char* swipe;                // the one swipe before waiting
  float restX, restZ;               // where it rests after that swipe
  std::optional<Vector3> passedAt;  // where the wolf comes out of a portal on the way
};

class HunterLevelRunTest : public ::testing::TestWithParam<Dawdle> {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "hunter-run");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  Vector3 at(const char* object) { return engine.find(object)->transform().position(); }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

TEST_P(HunterLevelRunTest, TheWolfFollowsTheTrailAndCatchesAnAnimalThatWaits) {
  const Dawdle& plan = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + std::string(plan.level)));
  for (float t = 0; t < 1; t += kFrame) engine.frame(kFrame);  // the loading screen lifts
  player.keys.push_back(plan.swipe);
  engine.frame(kFrame);
  for (float t = 0; t < 4 && !moveIsOver(t); t += kFrame) engine.frame(kFrame);
  const Vector3 rest = at("Player");
  ASSERT_NEAR(rest.x, plan.restX, 0.05f);
  ASSERT_NEAR(rest.z, plan.restZ, 0.05f);

  bool passed = false;
  GameManager& game = *GameManager::instance;
  for (float t = 0; t < 10 && !game.dead; t += kFrame) {
    engine.frame(kFrame);
    if (plan.passedAt) {
      const Vector3 wolf = at("Hunters/Wolf");
      passed = passed || std::hypot(wolf.x - plan.passedAt->x, wolf.z - plan.passedAt->z) < 0.3f;
    }
  }
  ASSERT_TRUE(game.dead) << "the wolf never caught the resting animal";
  const Vector3 wolf = at("Hunters/Wolf");
  EXPECT_LT(std::hypot(wolf.x - rest.x, wolf.z - rest.z), 1.0f) << "killed by the wolf, where it rests";
  if (plan.passedAt) {
    EXPECT_TRUE(passed) << "the wolf came another way than through the portal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HunterLevelRunTest,
    ::testing::Values(Dawdle{"8A", "Right", 7, 4, std::nullopt},
                      // Down into the portal at (2, 4), out of (3, 6) to the left, resting at (1, 6).
                      Dawdle{"9B", "Down", 1, 6, Vector3{2, 0.5f, 6}}),
    [](const auto& testInfo) { return std::string("Level") + testInfo.param.level; });

}  // namespace
}  // namespace barn
