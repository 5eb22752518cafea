#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Two scenes, each an empty scene of its own name.
class NamedScenes : public SceneSource {
 public:
  std::vector<std::string> names = {"First", "Next"};
  const std::vector<std::string>& buildList() const override { return names; }
  std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) override {
    return std::make_unique<Scene>(engine, name);
  }
};

enum class Hook { Start, FixedUpdate, Update, LateUpdate };

// Once, in its chosen hook: destroys a victim, asks for the next scene, then throws.
class FailingHook : public Component {
 public:
  Hook hook = Hook::Update;
  bool armed = true;
  SceneObject* victim = nullptr;
  void onStart() override { maybeFail(Hook::Start); }
  void onFixedUpdate() override { maybeFail(Hook::FixedUpdate); }
  void onUpdate() override { maybeFail(Hook::Update); }
  void onLateUpdate() override { maybeFail(Hook::LateUpdate); }

 private:
  void maybeFail(Hook now) {
    if (now != hook || !armed) return;
    armed = false;
    victim->destroy();
    engine().loadScene("Next");
    throw std::runtime_error("hook failed");
  }
};

// Counts its frame hooks and its own release.
class Counter : public Component {
 public:
  static inline int released = 0;
  int starts = 0;
  int updates = 0;
  ~Counter() override { ++released; }
  void onStart() override { ++starts; }
  void onUpdate() override { ++updates; }
};

class FailingHookTest : public ::testing::TestWithParam<Hook> {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    Counter::released = 0;
    engine.setSceneSource(&scenes);
    ASSERT_TRUE(engine.loadSceneNow("First"));
    // Kept across loads, so only the frame's own end can release the victim.
    SceneObject& victim = engine.activeScene().createObject("Victim");
    victim.addComponent<Counter>();
    engine.keepAcrossLoads(victim);
    SceneObject& keeper = engine.activeScene().createObject("Keeper");
    keeperCounter = &keeper.addComponent<Counter>();
    engine.keepAcrossLoads(keeper);
    failing = &engine.activeScene().createObject("Failing").addComponent<FailingHook>();
    failing->hook = GetParam();
    failing->victim = &victim;
  }
  NamedScenes scenes;
  Engine engine;
  Counter* keeperCounter = nullptr;
  FailingHook* failing = nullptr;
};

TEST_P(FailingHookTest, FrameEndsItsBookkeepingThenRethrowsAndTheNextFrameRunsNormally) {
  EXPECT_THROW(engine.frame(0.02f), std::runtime_error);

  EXPECT_FALSE(engine.inFrame());
  EXPECT_FALSE(engine.time().inFixedStep);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.02f);
  EXPECT_EQ(engine.time().frameCount, 1u);
  EXPECT_EQ(Engine::currentOrNull(), &engine);
  // The scene change asked for before the failure happened, and the destroyed object is gone.
  EXPECT_EQ(engine.activeScene().name(), "Next");
  EXPECT_EQ(Counter::released, 1);
  EXPECT_EQ(engine.find("Victim"), nullptr);

  int updatesBefore = keeperCounter->updates;
  EXPECT_NO_THROW(engine.frame(0.02f));
  EXPECT_EQ(keeperCounter->updates, updatesBefore + 1);
  EXPECT_EQ(keeperCounter->starts, 1);
  EXPECT_EQ(engine.time().frameCount, 2u);
}

std::string hookName(const ::testing::TestParamInfo<Hook>& param) {
  switch (param.param) {
    case Hook::Start:
      return "onStart";
    case Hook::FixedUpdate:
      return "onFixedUpdate";
    case Hook::Update:
      return "onUpdate";
    case Hook::LateUpdate:
      return "onLateUpdate";
  }
  return "unknown";
}

INSTANTIATE_TEST_SUITE_P(EachHook, FailingHookTest,
                         ::testing::Values(Hook::Start, Hook::FixedUpdate, Hook::Update, Hook::LateUpdate),
                         hookName);

// A start that throws does not cost the components queued after it their own start.
TEST(FailingStartTest, ComponentsQueuedAfterTheFailingOneStillStartBeforeTheirFirstUpdate) {
  Log::global().setEcho(false);
  Engine engine;
  SceneObject& victim = engine.activeScene().createObject("Victim");
  auto& failing = engine.activeScene().createObject("Failing").addComponent<FailingHook>();
  failing.hook = Hook::Start;
  failing.victim = &victim;
  auto& later = engine.activeScene().createObject("Later").addComponent<Counter>();

  EXPECT_THROW(engine.frame(0.02f), std::runtime_error);
  engine.frame(0.02f);
  EXPECT_EQ(later.starts, 1);
  EXPECT_EQ(later.updates, 1);
}

}  // namespace
}  // namespace barn
