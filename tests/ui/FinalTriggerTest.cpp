#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

constexpr float kFrame = 1.0f / 60;
const std::string kRefusal = "Scene 'Final Scene' cannot be loaded: it is not in the build list";

// The game's scenes with "Final Scene" in the build list or left out of it, as a build without the
// credits would be; it counts the loads of the final scene.
class FinalSceneInTheBuild : public SceneSource {
 public:
  FinalSceneInTheBuild(SceneSource& game, bool present) : game_(game) {
    for (const std::string& name : game.buildList())
      if (name != "Final Scene") names_.push_back(name);
    if (present) names_.push_back("Final Scene");
  }
  const std::vector<std::string>& buildList() const override { return names_; }
  std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) override {
    if (name == "Final Scene") ++finalScenesBuilt;
    return game_.buildScene(engine, name);
  }
  int finalScenesBuilt = 0;

 private:
  SceneSource& game_;
  std::vector<std::string> names_;
};

// The real level 1A (the pig starts at (4, 2); a swipe up takes it to the wall at (4, 8)) with
// the game's final trigger on its way up, at (4, 5).
class FinalTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "final");
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void startLevel() {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    run(1.0f);  // the loading screen lifts
    SceneObject& trigger = instantiate(
        engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/FinalTrigger.json"), nullptr);
    trigger.transform().setPosition({4, 0, 5});
    engine.frame(kFrame);
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) engine.frame(kFrame);
  }
  void swipe(const char* key) {
    player.keys.push_back(key);
    for (float t = 0; t < 3; t += kFrame) {
      engine.frame(kFrame);
      if (moveIsOver(t)) return;
    }
  }
  float pigZ() const { return PlayerControl::instance->transform().position().z; }
  bool loadingScreenShown() const { return UIManager::instance->goLoadScream->activeInHierarchy(); }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

// A build without the credits refuses the way out once, with one log line, and the player plays
// on: no loading screen covers the level and the pig still answers its swipes.
TEST_F(FinalTriggerTest, WithoutTheFinalSceneTheLevelPlaysOn) {
  FinalSceneInTheBuild scenes(*engine.sceneSource(), false);
  engine.setSceneSource(&scenes);
  startLevel();
  swipe("Up");
  EXPECT_NEAR(pigZ(), 7, 1e-4f) << "the pig slid through the trigger to the wall";
  run(1.5f);
  EXPECT_EQ(Log::global().count(kRefusal), 1);
  EXPECT_FALSE(loadingScreenShown());
  EXPECT_FALSE(GameManager::instance->endGame);
  swipe("Down");
  EXPECT_NEAR(pigZ(), 1, 1e-4f) << "the pig answers the next swipe, back through the trigger";
  run(1.5f);
  EXPECT_EQ(Log::global().count(kRefusal), 1) << "the trigger asks once";
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 1A");
  EXPECT_EQ(scenes.finalScenesBuilt, 0);
}

// With "Final Scene" in the build list, as the game has it, the pig's entry opens it a second
// later, once; a bullet or any other body in the trigger does nothing.
TEST_F(FinalTriggerTest, ThePigEnteringOpensTheFinalSceneOnce) {
  FinalSceneInTheBuild scenes(*engine.sceneSource(), true);
  engine.setSceneSource(&scenes);
  startLevel();

  SceneObject& bullet = engine.activeScene().createObject("Stray bullet");
  bullet.setTag("Damage");
  bullet.transform().setPosition({2, 0.5f, 5});
  bullet.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
  bullet.addComponent<RigidBody>().setVelocity({2, 0, 0});  // flies across the trigger
  run(1.5f);
  ASSERT_GT(bullet.transform().position().x, 4.5f);
  EXPECT_FALSE(loadingScreenShown()) << "a bullet is no way out";
  bullet.destroy();
  engine.frame(kFrame);

  player.keys.push_back("Up");
  for (float t = 0; t < 1 && !loadingScreenShown(); t += kFrame) engine.frame(kFrame);
  ASSERT_TRUE(loadingScreenShown());
  EXPECT_LT(pigZ(), 6) << "the loading screen comes as the pig enters";
  run(0.9f);
  EXPECT_EQ(engine.activeScene().name(), "FasesOficiais - 1A") << "the final scene opens after a second";
  run(0.2f);
  EXPECT_EQ(engine.activeScene().name(), "Final Scene");
  run(1.5f);
  EXPECT_EQ(scenes.finalScenesBuilt, 1);
  EXPECT_EQ(Log::global().count(kRefusal), 0);
}

}  // namespace
}  // namespace barn
