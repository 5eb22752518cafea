/*
 * Checks on each listed level that coins spin out of step with one another, yet in the same way
 * after every load. spinsAfter() loads the level, plays some frames and gathers rotations through
 * collect(); the test does this twice for each frame count and compares the two lists by index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mechanics/CoinCollectable.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

// The shipped levels' coins as the player sees them: the turn of each coin's spinning part.
class CoinSpinRunTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "spin"); }
  void TearDown() override { removeDataFolder(dataDir); }

  // The level loaded afresh and played for `frames` frames: each visible coin's turn, in scene order.
  std::vector<Quaternion> spinsAfter(int frames) {
    std::string scene = std::string("FasesOficiais - ") + GetParam();
    EXPECT_TRUE(engine.loadSceneNow(scene)) << scene;
    for (int i = 0; i < frames; ++i) engine.frame(1.0f / 60);
    std::vector<Quaternion> spins;
    for (const auto& root : engine.activeScene().roots()) collect(*root, spins);
    return spins;
  }
  static void collect(const SceneObject& object, std::vector<Quaternion>& spins) {
    // An inactive object ends the walk for its whole subtree. Parents are visited before children,
    // in a fixed order, which keeps the indices of two loads comparable.
    if (!object.activeInHierarchy()) return;
    if (object.getComponent<CoinCollectable>())
      if (SceneObject* spin = object.find("Spin")) spins.push_back(spin->transform().rotation());
    for (const auto& child : object.children()) collect(*child, spins);
  }

  std::filesystem::path dataDir;
  Engine engine;
};

TEST_P(CoinSpinRunTest, CoinsTurnOutOfStepAndTheSameOnEveryLoad) {
  for (int frames : {1, 45, 100}) {
    SCOPED_TRACE(frames);
    std::vector<Quaternion> spins = spinsAfter(frames);
    // The skip leaves the whole test, not just this frame count.
    if (spins.size() < 2) GTEST_SKIP() << "fewer than two coins";
    float widest = 0;
    // Turns are measured against the first coin, so one coin that differs enough satisfies the
    // check.
    for (const Quaternion& spin : spins) widest = std::max(widest, Quaternion::angle(spins.front(), spin));
    EXPECT_GT(widest, 10.0f) << "every coin shows the same turn";
    std::vector<Quaternion> again = spinsAfter(frames);
    // Fatal, because the loop below indexes again by the size of spins.
    ASSERT_EQ(again.size(), spins.size());
    for (size_t i = 0; i < spins.size(); ++i) EXPECT_LT(Quaternion::angle(again[i], spins[i]), 1e-3f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, CoinSpinRunTest,
                         ::testing::Values("1A", "1B", "1C", "2A", "2B", "2C", "3A", "3B", "3C", "4A", "4B",
                                           "4C"));

}  // namespace
}  // namespace barn
