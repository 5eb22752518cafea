/*
 * Sets up a bare engine from a folder of fixture content and checks which systems and scene source
 * it ends up with, then loads a scene and runs a frame. The fixture fills one GameSetup with
 * silent audio and a data folder of its own, and a test may change it before handing it to
 * setUpGame. A content folder without a build list has to end in a ContentError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/GameSetup.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/Storage.h"
#include "platform/ui/UiSystem.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

class GameSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    std::random_device random;
    // The folder is only named here, not created, which lets a test check that setting up and
    // playing a frame does not create it.
    dataDir = fs::temp_directory_path() / ("barnslide-setup-" + std::to_string(random()));
    setup.contentDir = fs::path(BARNSLIDE_TEST_DATA_DIR) / "runner" / "content";
    setup.dataDir = dataDir;
    setup.audio.output = AudioOutput::Silent;
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
  }
  fs::path dataDir;
  GameSetup setup;
};

TEST_F(GameSetupTest, GivesTheEngineItsServicesAndPlaysTheContent) {
  Engine engine;
  ContentLibrary& library = setUpGame(engine, setup);
  EXPECT_EQ(engine.sceneSource(), &library);
  ASSERT_NE(engine.system<Storage>(), nullptr);
  EXPECT_EQ(engine.system<Storage>()->folder(), dataDir);
  EXPECT_NE(engine.system<Device>(), nullptr);
  EXPECT_NE(engine.system<PhysicsWorld>(), nullptr);
  EXPECT_NE(engine.system<UiSystem>(), nullptr);
  EXPECT_NE(engine.system<AnimationSystem>(), nullptr);
  EXPECT_NE(engine.system<AudioSystem>(), nullptr);
  ASSERT_NE(engine.system<RenderSystem>(), nullptr);
  EXPECT_EQ(engine.system<RenderSystem>()->output(), nullptr);

  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("Tiny", &error)) << error;
  engine.frame(1 / 60.f);
  ASSERT_NE(engine.find("Player"), nullptr);

  // Setting up twice adds nothing twice.
  EXPECT_EQ(&setUpGame(engine, setup), &library);
  EXPECT_FALSE(fs::exists(dataDir)) << "nothing was saved, so no data folder yet";
}

TEST_F(GameSetupTest, ContentWithoutABuildListIsAContentError) {
  Engine engine;
  setup.contentDir = fs::path(BARNSLIDE_TEST_DATA_DIR) / "runner";
  EXPECT_THROW(setUpGame(engine, setup), ContentError);
  // A setup that throws must not leave a scene source behind in the engine.
  EXPECT_EQ(engine.sceneSource(), nullptr);
}

}  // namespace
}  // namespace barn
