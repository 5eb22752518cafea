/*
 * Pins down when the engine calls a component's hooks, and in what order, as objects are created,
 * shown, hidden, destroyed or carried over to another scene. Recorder components append each hook
 * to one shared list, and a test compares that list with the exact sequence it expects, clearing
 * it between phases. Scenes are usually filled before they go live, so labels and flags are in
 * place when the first hooks run. Frame lengths are chosen with care: a physics step takes 0.02 s
 * of accumulated time, which decides whether "fixed" entries appear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Shared by all recorders and not tied to one test's engine, so SetUp has to empty it.
std::vector<std::string> calls;

// Records every hook it receives as "name:hook".
class Recorder : public Component {
 public:
  std::string label = "?";
  void onCreate() override { calls.push_back(label + ":create"); }
  void onEnable() override { calls.push_back(label + ":enable"); }
  void onStart() override { calls.push_back(label + ":start"); }
  void onFixedUpdate() override { calls.push_back(label + ":fixed"); }
  void onUpdate() override { calls.push_back(label + ":update"); }
  void onLateUpdate() override { calls.push_back(label + ":late"); }
  void onDisable() override { calls.push_back(label + ":disable"); }
  void onDestroy() override { calls.push_back(label + ":destroy"); }
};

// The label is set only after addComponent returns. On an active object of a live scene the
// creation and enable hooks have run by then, and are recorded under "?". Use an object that is
// inactive or in a scene not yet live when those entries matter.
Recorder& addRecorder(SceneObject& object, std::string label) {
  auto& r = object.addComponent<Recorder>();
  r.label = std::move(label);
  return r;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    Log::global().setEcho(false);
  }
  // A scene built off-line and then made current, as the content loader does.
  Scene& buildScene(const std::function<void(Scene&)>& build) {
    auto scene = std::make_unique<Scene>(engine, "Test");
    build(*scene);
    // The creation and enable hooks run inside this call, so a test can look at `calls` as soon as
    // buildScene returns. A scene made current earlier is unloaded.
    engine.setActiveScene(std::move(scene));
    return engine.activeScene();
  }
  // New for each test, so the time accumulated towards a physics step starts at zero.
  Engine engine;
};

TEST_F(LifecycleTest, SceneGoingLiveCreatesDepthFirstThenStartsBeforeFirstStep) {
  buildScene([](Scene& scene) {
    SceneObject& a = scene.createObject("A");
    addRecorder(a, "a");
    addRecorder(a.createChild("A1"), "a1");
    addRecorder(scene.createObject("B"), "b");
  });
  // Create and enable come as a pair for each component, and A's child comes before the next root,
  // B.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:create", "a:enable", "a1:create", "a1:enable", "b:create",
                                             "b:enable"}));
  calls.clear();
  engine.frame(0.02f);  // exactly one physics step
  // From here on the order is by phase: every component gets one hook before any gets the next.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"a:start", "a1:start", "b:start", "a:fixed", "a1:fixed", "b:fixed",
                                      "a:update", "a1:update", "b:update", "a:late", "a1:late", "b:late"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  SceneObject* hidden = nullptr;
  buildScene([&](Scene& scene) {
    hidden = &scene.createObject("Hidden");
    hidden->setActive(false);
    addRecorder(*hidden, "h");
  });
  engine.frame(0.01f);
  EXPECT_TRUE(calls.empty());
  hidden->setActive(true);
  // Showing the object runs its hooks at once, without waiting for a frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"h:create", "h:enable"}));
  calls.clear();
  hidden->setActive(false);
  hidden->setActive(true);
  // Creation happens once; hiding and showing again gives only disable and enable.
  EXPECT_EQ(calls, (std::vector<std::string>{"h:disable", "h:enable"}));
}

// Objects made inactive in a live scene (as template copies are, until their values are in
// place) run no hook until shown, then each hook once, children after their parent.
TEST_F(LifecycleTest, ObjectMadeInactiveInALiveSceneIsCreatedWhenShown) {
  buildScene([](Scene&) {});
  // The false creates the object inactive, so the recorder gets its label before any hook can run.
  SceneObject& root = engine.activeScene().createObject("Root", false);
  addRecorder(root, "r");
  SceneObject& child = root.createChild("Child", false);
  addRecorder(child, "c");
  // Active in itself, but held back by its inactive parent.
  SceneObject& shown = root.createChild("Shown");
  addRecorder(shown, "s");
  engine.frame(0.01f);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(root.activeSelf());
  root.setActive(true);
  // Root brings along "s", which was waiting only for its parent. "c" stays out because its own
  // flag is still off.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:create", "r:enable", "s:create", "s:enable"}));
  calls.clear();
  child.setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:create", "c:enable"}));
  calls.clear();
  engine.frame(0.01f);
  // Guards begin() + 3 below. This second frame brings the time to 0.02 s, so fixed, update and
  // late entries follow the starts; only the starts are compared.
  ASSERT_GE(calls.size(), 3u);
  // Starts follow the order of enabling, not of the tree: "c" was added before "s" but shown after
  // it.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"r:start", "s:start", "c:start"}));
}

TEST_F(LifecycleTest, ObjectAddedDuringFrameStartsBeforeItsFirstUpdate) {
  class Spawner : public Component {
   public:
    void onUpdate() override {
      // Without this guard the second frame would spawn another child and add its hooks to the
      // list.
      if (spawned) return;
      spawned = true;
      // Built inactive so the label is set before its creation hook, as templates are copied.
      SceneObject& child = object().createChild("Spawned");
      child.setActive(false);
      addRecorder(child, "s");
      child.setActive(true);
    }
    bool spawned = false;
  };
  buildScene([](Scene& scene) { scene.createObject("Spawner").addComponent<Spawner>(); });
  engine.frame(0.01f);
  // Spawned in the middle of the update phase, the child gets neither a start nor a late update in
  // that same frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"s:create", "s:enable"}));
  calls.clear();
  engine.frame(0.01f);  // 0.02 s accumulated: one physics step
  EXPECT_EQ(calls, (std::vector<std::string>{"s:start", "s:fixed", "s:update", "s:late"}));
}

// Components that are enabled and then go before their start: never started, and the ones
// waiting beside them still start once each.
TEST_F(LifecycleTest, ComponentGoneBeforeItsStartIsNeverStarted) {
  buildScene([](Scene&) {});
  SceneObject& object = engine.activeScene().createObject("X");
  addRecorder(object, "a");
  Recorder& b = addRecorder(object, "b");
  Recorder& c = addRecorder(engine.activeScene().createObject("Y"), "c");
  // All three are waiting for their start at this point, and "b" leaves from between the others.
  b.destroy();
  c.setEnabled(false);
  c.setEnabled(true);  // asked to start twice
  SceneObject& gone = engine.activeScene().createObject("Z");
  addRecorder(gone, "z");
  gone.destroy();
  // Drops the hooks run so far, including those recorded under "?".
  calls.clear();
  // Two frames of 0.005 s stay below one physics step, so no "fixed" entries are expected.
  engine.frame(0.005f);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"a:start", "c:start", "a:update", "c:update", "a:late", "c:late"}));
  calls.clear();
  engine.frame(0.005f);
  // The second frame shows that no start was left over or repeated.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "c:update", "a:late", "c:late"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameHooksAndStartsWhenEnabled) {
  Recorder* recorder = nullptr;
  buildScene([&](Scene& scene) {
    recorder = &addRecorder(scene.createObject("X"), "x");
    recorder->setEnabled(false);
  });
  // Disabling the component does not hold back its creation, as hiding its object would; only
  // enable and what follows wait.
  EXPECT_EQ(calls, (std::vector<std::string>{"x:create"}));
  calls.clear();
  engine.frame(0.01f);
  EXPECT_TRUE(calls.empty());
  recorder->setEnabled(true);
  engine.frame(0.005f);
  // Enable comes from setEnabled itself, start from the next frame. The total of 0.015 s is too
  // short for a physics step.
  EXPECT_EQ(calls, (std::vector<std::string>{"x:enable", "x:start", "x:update", "x:late"}));
}

TEST_F(LifecycleTest, DestroyedComponentIsCalledNoMoreAndRefsReadEmpty) {
  Recorder* recorder = nullptr;
  SceneObject* object = nullptr;
  buildScene([&](Scene& scene) {
    object = &scene.createObject("X");
    recorder = &addRecorder(*object, "x");
  });
  // Both refs are taken while their targets are alive, to see them turn empty later.
  Ref<Recorder> componentRef(recorder);
  Ref<SceneObject> objectRef(object);
  engine.frame(0.01f);
  calls.clear();
  object->destroy();
  // Both hooks run inside destroy(), not at the end of the frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"x:disable", "x:destroy"}));
  EXPECT_FALSE(componentRef);
  EXPECT_FALSE(objectRef);
  // A Ref first taken after the end (the memory is held until the frame ends) is empty too.
  EXPECT_FALSE(Ref<SceneObject>(object));
  // These raw pointers may be used only up to the next frame, which releases the memory.
  EXPECT_FALSE(Ref<Recorder>(recorder));
  EXPECT_EQ(engine.find("X"), nullptr);
  calls.clear();
  // Long enough for physics steps as well, so none of the frame hooks may reach the destroyed
  // component.
  engine.frame(0.05f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, RefsToObjectsOfAnUnloadedSceneReadEmpty) {
  SceneObject* object = nullptr;
  buildScene([&](Scene& scene) { object = &scene.createObject("Old"); });
  Ref<SceneObject> ref(object);
  buildScene([](Scene& scene) { scene.createObject("New"); });
  // The raw pointer must not be used after the scene change; the ref can still be asked.
  EXPECT_FALSE(ref);
  EXPECT_NE(engine.find("New"), nullptr);
}

class Singleton : public Component {
 public:
  static inline Ref<Singleton> instance;
  bool claimed = false;
  // The claim succeeds when the slot is empty or its holder has ended, and fails while another
  // instance is alive. The loser is not destroyed; it just reads false.
  void onCreate() override { claimed = claimInstance(instance, this); }
};

TEST_F(LifecycleTest, FirstLiveInstanceClaimsSingletonAndKeepsIt) {
  // The slot is static and outlasts a test, so it is emptied before use.
  Singleton::instance.reset();
  Singleton *first = nullptr, *second = nullptr;
  buildScene([&](Scene& scene) {
    // Created first, so its creation hook is also the first to reach the slot.
    first = &scene.createObject("First").addComponent<Singleton>();
    second = &scene.createObject("Second").addComponent<Singleton>();
  });
  EXPECT_TRUE(first->claimed);
  EXPECT_FALSE(second->claimed);
  EXPECT_EQ(Singleton::instance.get(), first);

  // Once the holder's scene is gone, the next scene's instance claims the slot.
  Singleton* next = nullptr;
  // The slot is not reset by hand. The old scene must therefore have ended before the new scene's
  // creation hooks run, or this claim would fail.
  buildScene([&](Scene& scene) { next = &scene.createObject("Next").addComponent<Singleton>(); });
  EXPECT_TRUE(next->claimed);
  EXPECT_EQ(Singleton::instance.get(), next);
}

TEST_F(LifecycleTest, PersistentObjectSurvivesSceneLoads) {
  SceneObject* kept = nullptr;
  buildScene([&](Scene& scene) { kept = &scene.createObject("Music"); });
  // Has to come before the next scene is made current, which ends whatever the old one still owns.
  engine.keepAcrossLoads(*kept);
  Ref<SceneObject> ref(kept);
  buildScene([](Scene& scene) { scene.createObject("Other"); });
  EXPECT_TRUE(ref);
  // The very same object, not a copy.
  EXPECT_EQ(engine.find("Music"), kept);
}

// What a creation hook may do to its own object without its siblings losing their creation.
enum class LeaveOnCreate { KeepAcrossLoads, Destroy };

// Takes its object out of its place in the tree from within the creation hook, while the engine is
// still going through the siblings there.
class Leaver : public Component {
 public:
  LeaveOnCreate how = LeaveOnCreate::Destroy;
  void onCreate() override {
    calls.push_back(object().name() + ":create");
    if (how == LeaveOnCreate::Destroy) {
      object().destroy();
      return;
    }
    // Detached first, so the object is a root when it is kept and no longer belongs to Parent.
    object().setParent(nullptr);
    engine().keepAcrossLoads(object());
  }
};

class LeavingSiblingTest : public LifecycleTest, public ::testing::WithParamInterface<LeaveOnCreate> {};

TEST_P(LeavingSiblingTest, NextSiblingAndNextRootAreStillCreated) {
  buildScene([](Scene& scene) {
    SceneObject& parent = scene.createObject("Parent");
    // `how` is set before the scene goes live, so the hook sees it. One leaver sits among children
    // and one among roots, as both kinds of sibling must survive a departure.
    parent.createChild("Leaving").addComponent<Leaver>().how = GetParam();
    addRecorder(parent.createChild("Next"), "next");
    scene.createObject("LeavingRoot").addComponent<Leaver>().how = GetParam();
    addRecorder(scene.createObject("NextRoot"), "nextRoot");
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"Leaving:create", "next:create", "next:enable",
                                             "LeavingRoot:create", "nextRoot:create", "nextRoot:enable"}));
  // A kept object can still be found by name; a destroyed one cannot.
  EXPECT_EQ(engine.find("Leaving") != nullptr, GetParam() == LeaveOnCreate::KeepAcrossLoads);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingSiblingTest,
                         ::testing::Values(LeaveOnCreate::KeepAcrossLoads, LeaveOnCreate::Destroy),
                         [](const auto& testCase) {
                           // Becomes part of the test's name, so it may hold only letters, digits
                           // and underscores.
                           return testCase.param == LeaveOnCreate::Destroy ? "Destroyed" : "KeptAcrossLoads";
                         });

TEST_F(LifecycleTest, FindSkipsInactiveObjectsAndFindsByTag) {
  buildScene([](Scene& scene) {
    SceneObject& parent = scene.createObject("Parent");
    SceneObject& child = parent.createChild("Child");
    child.setTag("Wall");
    SceneObject& off = scene.createObject("Off");
    off.setTag("Wall");
    off.setActive(false);
  });
  // A bare name also finds a nested object; a path with slashes works too.
  EXPECT_NE(engine.find("Child"), nullptr);
  EXPECT_NE(engine.find("Parent/Child"), nullptr);
  EXPECT_EQ(engine.find("Off"), nullptr);
  // Two objects carry the tag, but the inactive one is not counted.
  EXPECT_EQ(engine.findAllWithTag("Wall").size(), 1u);
  // Child's own flag stays on, yet an inactive parent hides it from searches by name and by tag.
  engine.find("Parent")->setActive(false);
  EXPECT_EQ(engine.find("Child"), nullptr);
  EXPECT_EQ(engine.findWithTag("Wall"), nullptr);
}

}  // namespace
}  // namespace barn
