/*
 * Runs animators inside a real Engine and checks their events, state changes and property tracks
 * frame by frame. The fixture builds a controller from JSON, places it on an object in a live
 * scene and then calls frame with a chosen time step. Events call operations on the Hooks
 * component, which append a line to the shared list "fired", and tests compare that list with the
 * expected calls and frame numbers. The list, the first frame number and the log are global, so
 * SetUp has to reset them before a test starts.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationTestSupport.h"
#include "platform/animation/Animatable.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

using nlohmann::json;
using testing_support::TestAnimationSource;

std::vector<std::string> fired;  // "label:Operation(argument)@frame", frames counted from 1 per scene
// The engine's frame count when the scene under test became active. It is subtracted so that
// labels start from 1 even if the engine has already run earlier scenes.
uint64_t firstFrame = 0;

// An asset type of its own, so that Use can take a typed pointer and show that an asset argument
// reaches it.
struct Prize : Asset {};

// The operations animation events call in these tests; each records itself.
class Hooks : public Component {
 public:
  std::string label = "h";

  // The count has not yet been raised while a frame's events fire, so 1 is added: in the first
  // frame, frameCount equals firstFrame and the label is @1.
  void record(const std::string& what) {
    fired.push_back(fmt::format("{}:{}@{}", label, what, engine().time().frameCount + 1 - firstFrame));
  }
  void Mark() { record("Mark"); }
  void Count(int n) { record(fmt::format("Count({})", n)); }
  void Amount(float v) { record(fmt::format("Amount({})", v)); }
  void Say(std::string s) { record("Say(" + s + ")"); }
  void Flag(bool b) { record(fmt::format("Flag({})", b)); }
  void Target(SceneObject* o) { record("Target(" + (o ? o->name() : std::string("none")) + ")"); }
  void Use(Prize* p) { record("Use(" + (p ? p->path() : std::string("none")) + ")"); }
  // The call is recorded before the object is destroyed, while the label and engine are certain to
  // be usable.
  void DestroyObject() {
    record("DestroyObject");
    object().destroy();
  }
  void DestroyAnimator() {
    record("DestroyAnimator");
    if (auto* animator = getComponent<Animator>()) animator->destroy();
  }
  void DisableAnimator() {
    record("DisableAnimator");
    getComponent<Animator>()->setEnabled(false);
  }

  // Events find operations by these strings, so the names here must match the "function" values in
  // the clips. Parameter types matter too, as they decide which arguments are accepted.
  static void reflect(TypeBuilder<Hooks>& t) {
    t.operation("Mark", &Hooks::Mark)
        .operation("Count", &Hooks::Count)
        .operation("Amount", &Hooks::Amount)
        .operation("Say", &Hooks::Say)
        .operation("Flag", &Hooks::Flag)
        .operation("Target", &Hooks::Target)
        .operation("Use", &Hooks::Use)
        .operation("DestroyObject", &Hooks::DestroyObject)
        .operation("DestroyAnimator", &Hooks::DestroyAnimator)
        .operation("DisableAnimator", &Hooks::DisableAnimator);
  }
};

// A second kind of component that shares one operation name, with a float where Hooks has an int.
class OtherHooks : public Component {
 public:
  // The line has neither label nor frame, which sets it apart from the Count of Hooks.
  void Count(float v) { fired.push_back(fmt::format("other:Count({})", v)); }
  static void reflect(TypeBuilder<OtherHooks>& t) { t.operation("Count", &OtherHooks::Count); }
};

// Stands for a renderer or interface element driven by property tracks.
class Probe : public Component, public Animatable {
 public:
  std::string property;
  std::vector<float> values;
  // Returning false says that the property is not taken. The values are copied because only a
  // pointer and a count are passed in, and a later call overwrites them, so a test sees the last
  // property applied.
  bool setAnimatedProperty(std::string_view name, const float* v, int count) override {
    if (name != "alpha" && name != "color") return false;
    property = std::string(name);
    values.assign(v, v + count);
    return true;
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // This runs before every test in the process, so the global registry gets the same types
  // repeatedly. Clearing the log matters for the tests that expect a message exactly once.
  void SetUp() override {
    fired.clear();
    firstFrame = 0;
    Log::global().setEcho(false);
    Log::global().clear();
    registerAnimationTypes(TypeRegistry::global());
    TypeRegistry::global().addComponent<Hooks>("AnimatorTestHooks");
    TypeRegistry::global().addComponent<OtherHooks>("AnimatorTestOtherHooks");
    engine.addSystem<AnimationSystem>();
    source.assets["assets/Prize.json"] = std::make_unique<Prize>();
    // The path is set by hand because putting an asset in the map does not set it, and Use prints
    // it.
    source.assets["assets/Prize.json"]->setPath("assets/Prize.json");
  }

  // The fixture keeps the controller alive, since an Animator holds only a plain pointer to it.
  // Holding unique_ptr means that earlier references stay valid when the vector grows.
  AnimatorController& controller(const char* text) {
    controllers.push_back(AnimatorController::fromJson(json::parse(text), source));
    return *controllers.back();
  }

  // A live scene holding one object "Animated" with Hooks and an Animator playing `text`.
  Animator& animated(const char* text, const std::function<void(SceneObject&)>& extra = {}) {
    AnimatorController& c = controller(text);
    auto scene = std::make_unique<Scene>(engine, "Test");
    SceneObject& object = scene->createObject("Animated");
    object.addComponent<Hooks>();
    // Extra children and components are added before the Animator and before the scene goes live,
    // so they are present from the first step.
    if (extra) extra(object);
    Animator& animator = object.addComponent<Animator>();
    animator.controller = &c;
    engine.setActiveScene(std::move(scene));
    // Taken after the scene becomes active and before any of its frames, so the next frame is
    // number 1.
    firstFrame = engine.time().frameCount;
    return animator;
  }

  void frames(int count, float dt) {
    for (int i = 0; i < count; ++i) engine.frame(dt);
  }

  Engine engine;
  TestAnimationSource source;
  std::vector<std::unique_ptr<AnimatorController>> controllers;
};

using Fired = std::vector<std::string>;

TEST_F(AnimatorTest, EventsOfAOneShotClipFireOnceAtTheirFrames) {
  struct Case {
    float dt;
    int frames;
    Fired expected;
  };
  for (const Case& c : {Case{0.1f, 20, {"h:Count(0)@1", "h:Count(5)@5", "h:Count(10)@10"}},
                        Case{0.02f, 60, {"h:Count(0)@1", "h:Count(5)@25", "h:Count(10)@50"}},
                        Case{0.3f, 6, {"h:Count(0)@1", "h:Count(5)@2", "h:Count(10)@4"}}}) {
    fired.clear();
    animated(R"({"states": [{"name": "Once", "clip": {"duration": 1, "events": [
        {"time": 0, "function": "Count", "argument": {"int": 0}},
        {"time": 0.5, "function": "Count", "argument": {"int": 5}},
        {"time": 1, "function": "Count", "argument": {"int": 10}}]}}]})");
    frames(c.frames, c.dt);
    EXPECT_EQ(fired, c.expected) << "frame time " << c.dt;
  }
}

TEST_F(AnimatorTest, EventsOfALoopingClipFireOncePerLoopEvenWhenAFrameSpansSeveral) {
  Animator& animator =
      animated(R"({"states": [{"name": "Spin", "clip": {"duration": 0.5, "loop": true, "events": [
      {"time": 0, "function": "Say", "argument": {"string": "start"}},
      {"time": 0.25, "function": "Say", "argument": {"string": "half"}}]}}]})");
  // The event at 0.25 is passed at 0.3 and again at 0.8, so it fires in frames 3 and 8. The loop
  // ends at 0.5 and 1.0 start a new round in frames 5 and 10.
  frames(10, 0.1f);  // one second: two loops and the start of a third
  EXPECT_EQ(fired,
            (Fired{"h:Say(start)@1", "h:Say(half)@3", "h:Say(start)@5", "h:Say(half)@8", "h:Say(start)@10"}));
  // Normalized time keeps counting whole loops instead of wrapping back to 0.
  EXPECT_NEAR(animator.normalizedTime(), 2.0f, 1e-4f);

  fired.clear();
  animator.speed = 4;  // a 0.3 s frame now covers 1.2 s of the clip: from 2 loops to 4.4
  frames(1, 0.3f);
  // The clip runs from 1.0 s to 2.2 s. That passes half at 1.25, start at 1.5, half at 1.75 and
  // start at 2.0. The start at 1.0 fired in frame 10 and is not repeated, and the next half, at
  // 2.25, is not reached.
  EXPECT_EQ(fired, (Fired{"h:Say(half)@11", "h:Say(start)@11", "h:Say(half)@11", "h:Say(start)@11"}));
}

// The clip gives no duration and its events are at 0, so its length is 0, yet the events still
// fire, in file order. Object paths are relative to the animated object, and an empty path gives
// that object itself.
TEST_F(AnimatorTest, EveryArgumentKindReachesTheOperation) {
  animated(R"({"states": [{"name": "A", "clip": {"events": [
      {"time": 0, "function": "Mark"},
      {"time": 0, "function": "Count", "argument": {"int": 3}},
      {"time": 0, "function": "Amount", "argument": {"float": 0.5}},
      {"time": 0, "function": "Say", "argument": {"string": "bind"}},
      {"time": 0, "function": "Flag", "argument": {"bool": true}},
      {"time": 0, "function": "Target", "argument": {"object": "persona/mesh"}},
      {"time": 0, "function": "Target", "argument": {"object": ""}},
      {"time": 0, "function": "Use", "argument": {"asset": "assets/Prize.json"}}]}}]})",
           [](SceneObject& o) { o.createChild("persona").createChild("mesh"); });
  frames(1, 0.02f);
  EXPECT_EQ(fired, (Fired{"h:Mark@1", "h:Count(3)@1", "h:Amount(0.5)@1", "h:Say(bind)@1", "h:Flag(true)@1",
                          "h:Target(mesh)@1", "h:Target(Animated)@1", "h:Use(assets/Prize.json)@1"}));
}

// One event goes to the matching components in the order they were added, before the next event
// starts. A float given to an int parameter loses its fraction, so 2.75 becomes 2, while
// OtherHooks receives it whole. OtherHooks has no Amount and is passed over.
TEST_F(AnimatorTest, EventsReachEveryComponentWithTheOperationAndConvertNumbers) {
  animated(R"({"states": [{"name": "A", "clip": {"events": [
      {"time": 0, "function": "Count", "argument": {"float": 2.75}},
      {"time": 0, "function": "Amount", "argument": {"int": 4}}]}}]})",
           [](SceneObject& o) {
             o.addComponent<OtherHooks>();
             o.addComponent<Hooks>().label = "second";
           });
  frames(1, 0.02f);
  EXPECT_EQ(fired, (Fired{"h:Count(2)@1", "other:Count(2.75)", "second:Count(2)@1", "h:Amount(4)@1",
                          "second:Amount(4)@1"}));
}

TEST_F(AnimatorTest, AnOperationNoComponentHasIsWarnedAboutOncePerClip) {
  animated(R"({"states": [{"name": "A", "clip": {"duration": 0.1, "loop": true, "events": [
      {"time": 0, "function": "SaveGame"}, {"time": 0.05, "function": "Say", "argument": {"int": 1}}]}}]})");
  // This is one second, or ten loops of the clip, so a warning made on every firing would show up
  // many times in the log.
  frames(20, 0.05f);
  int saveWarnings = 0, sayWarnings = 0;
  for (auto& line : Log::global().lines()) {
    saveWarnings += line.text.find("'SaveGame'") != std::string::npos;
    sayWarnings += line.text.find("'Say' taking int") != std::string::npos;
  }
  EXPECT_EQ(saveWarnings, 1);
  EXPECT_EQ(sayWarnings, 1);  // Say takes a string: an int does not convert to one
  EXPECT_TRUE(fired.empty());
}

TEST_F(AnimatorTest, PlayingTheCurrentStateDoesNotRestartItUnlessAsked) {
  Animator& animator = animated(R"({"states": [{"name": "A", "clip": {"duration": 1, "events": [
      {"time": 0, "function": "Mark"}]}}, {"name": "B"}]})");
  frames(5, 0.1f);
  // The state is already current, so its time stays at 0.5 and the next frame takes it to 0.6
  // without a second Mark.
  animator.play("A");
  EXPECT_NEAR(animator.stateTime(), 0.5, 1e-5);
  frames(1, 0.1f);
  EXPECT_NEAR(animator.stateTime(), 0.6, 1e-5);
  EXPECT_EQ(fired, (Fired{"h:Mark@1"}));

  // Asking for a restart sets the time to 0 at once, but the event at 0 waits for the next step,
  // which is frame 7.
  animator.play("A", true);
  EXPECT_EQ(animator.stateTime(), 0.0);
  frames(1, 0.1f);
  EXPECT_EQ(fired, (Fired{"h:Mark@1", "h:Mark@7"}));

  animator.play("Nowhere");
  animator.play("Nowhere");
  // An unknown name leaves the current state alone, and asking for it twice logs the problem once.
  EXPECT_EQ(animator.currentState(), "A");
  EXPECT_EQ(Log::global().count(
                "Animator on 'Animated': the controller 'animation/test.json' has no state 'Nowhere'"),
            1);
}

TEST_F(AnimatorTest, PlayingFromAPointSkipsTheEarlierPartAndItsEvents) {
  Animator& animator = animated(R"({"states": [
      {"name": "Spin", "clip": {"duration": 2, "loop": true,
       "tracks": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [8, 0, 0]}]}],
       "events": [{"time": 0, "function": "Say", "argument": {"string": "start"}},
                  {"time": 1, "function": "Say", "argument": {"string": "half"}},
                  {"time": 1.8, "function": "Say", "argument": {"string": "late"}}]}},
      {"name": "Once", "clip": {"duration": 1, "events": [{"time": 1, "function": "Say", "argument": {"string": "end"}}]},
       "next": "Spin"}]})");
  // The start point is a fraction of the clip: 0.75 of 2 s is 1.5 s. No frame has run yet, so the
  // start event of the default state has not fired either.
  animator.playFrom("Spin", 0.75f);
  EXPECT_NEAR(animator.normalizedTime(), 0.75f, 1e-6f);
  frames(3, 0.25f);
  // Three steps of 0.25 go to 1.75, 2.0 and then 0.25 of the next round. The second step passes
  // 1.8 and reaches the loop point, so late and start both fire in frame 2. At 0.25 s of 2 the
  // position is an eighth of the way to 8, which is 1.
  EXPECT_NEAR(animator.transform().localPosition().x, 1.0f, 1e-4f) << "looped round from 1.5 s to 0.25 s";
  EXPECT_EQ(fired, (Fired{"h:Say(late)@2", "h:Say(start)@2"}));

  fired.clear();
  animator.playFrom("Once", 3.0f);  // past the end of a one-shot: it ends on the next step
  frames(1, 0.1f);
  EXPECT_EQ(animator.currentState(), "Spin");
  EXPECT_EQ(fired, (Fired{"h:Say(start)@4"})) << "the one-shot's own end was skipped";
}

// Gap has no clip and so takes no time: it passes straight on to idle within the same frame, and
// the remaining 0.05 s goes through it unchanged. The end event still comes before the first event
// of idle.
TEST_F(AnimatorTest, AnEndedOneShotGoesToNextCarryingTheRestOfTheFrame) {
  Animator& animator = animated(R"({"states": [
      {"name": "Stunned", "clip": {"duration": 0.25, "events": [{"time": 0.25, "function": "Say", "argument": {"string": "end"}}]}, "next": "Gap"},
      {"name": "Gap", "next": "idle"},
      {"name": "idle", "clip": {"duration": 1, "loop": true, "events": [{"time": 0, "function": "Say", "argument": {"string": "idle"}}]}}]})");
  EXPECT_EQ(animator.currentState(), "Stunned");
  frames(2, 0.1f);
  EXPECT_EQ(animator.currentState(), "Stunned");
  frames(1, 0.1f);  // 0.3: the clip ends at 0.25 and idle has run 0.05 s
  EXPECT_EQ(fired, (Fired{"h:Say(end)@3", "h:Say(idle)@3"}));
  EXPECT_EQ(animator.currentState(), "idle");
  EXPECT_NEAR(animator.stateTime(), 0.05, 1e-5);
}

TEST_F(AnimatorTest, BoolParametersTakeTransitionsFromAStateAndFromAnyState) {
  Animator& animator = animated(R"({
      "parameters": {"Action": false, "Dead": false},
      "states": [{"name": "idle", "clip": {"duration": 1, "loop": true}},
                 {"name": "Move", "clip": {"duration": 1, "loop": true, "events": [{"time": 0, "function": "Mark"}]}},
                 {"name": "Stunned", "clip": {"duration": 1}}],
      "transitions": [{"from": "idle", "to": "Move", "parameter": "Action", "value": true},
                      {"from": "Move", "to": "idle", "parameter": "Action", "value": false},
                      {"from": "*", "to": "Stunned", "parameter": "Dead", "value": true}]})");
  frames(1, 0.1f);
  EXPECT_FALSE(animator.getBool("Action"));
  animator.setBool("Action", true);
  EXPECT_EQ(animator.currentState(), "idle");  // taken at the next animation step
  frames(1, 0.1f);
  EXPECT_EQ(animator.currentState(), "Move");
  EXPECT_EQ(fired, (Fired{"h:Mark@2"}));
  animator.setBool("Dead", true);
  frames(3, 0.1f);  // the any-state transition does not keep restarting Stunned
  EXPECT_EQ(animator.currentState(), "Stunned");
  // Three steps of 0.1 have added up. A restart on every frame, with Dead still true, would have
  // left the time at 0.1.
  EXPECT_NEAR(animator.stateTime(), 0.3, 1e-5);
  animator.setBool("Missing", true);
  EXPECT_FALSE(animator.getBool("Missing"));
  // Setting and reading the unknown parameter both miss it, yet the message appears once. Reading
  // gives false.
  EXPECT_EQ(Log::global().count("Animator on 'Animated': no bool parameter 'Missing'"), 1);
}

TEST_F(AnimatorTest, ADisabledAnimatorNeitherAdvancesNorFiresAndStartsOverWhenEnabled) {
  Animator& animator = animated(R"({"states": [
      {"name": "Intro", "clip": {"duration": 1, "events": [{"time": 0, "function": "Mark"}, {"time": 0.5, "function": "Say", "argument": {"string": "half"}}]}},
      {"name": "Other", "clip": {"duration": 1, "events": [{"time": 0, "function": "Say", "argument": {"string": "other"}}]}}]})");
  frames(2, 0.1f);
  animator.setEnabled(false);
  frames(10, 0.1f);
  // Time stays where the two frames before the stop left it, and does not go back to 0 until the
  // animator is enabled again.
  EXPECT_NEAR(animator.stateTime(), 0.2, 1e-5);
  EXPECT_EQ(fired, (Fired{"h:Mark@1"}));

  animator.setEnabled(true);  // back to the default state, from its start
  frames(1, 0.1f);
  // Two frames ran and ten passed while disabled, so the restart falls in frame 13. The half event
  // never fires because neither run gets to 0.5.
  EXPECT_EQ(fired, (Fired{"h:Mark@1", "h:Mark@13"}));

  animator.object().setActive(false);
  animator.play("Other");  // played while stopped: that state starts when it runs again
  frames(3, 0.1f);
  animator.object().setActive(true);
  frames(1, 0.1f);
  // Frames 14 to 16 pass while the object is inactive. Without the play call, reactivation would
  // have started Intro and recorded another Mark.
  EXPECT_EQ(fired, (Fired{"h:Mark@1", "h:Mark@13", "h:Say(other)@17"}));
}

// Covers properties that act on the object or its transform, and others that are offered to
// Animatable components on the target. The targets are found by path below the animated object.
TEST_F(AnimatorTest, TracksMoveTurnScaleShowAndDriveAnimatableComponents) {
  Probe* probe = nullptr;
  SceneObject* mesh = nullptr;
  SceneObject* badge = nullptr;
  Animator& animator = animated(R"({"states": [{"name": "Turn", "clip": {"duration": 1, "tracks": [
      {"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 0, 4]}]},
      {"path": "persona/mesh", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]},
      {"path": "persona/mesh", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 1, 1]}]},
      {"path": "badge", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
      {"path": "badge", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
      {"path": "badge", "property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}]},
      {"path": "persona", "property": "fillAmount", "keys": [{"time": 0, "value": 1}]}]}}]})",
                                [&](SceneObject& o) {
                                  mesh = &o.createChild("persona").createChild("mesh");
                                  badge = &o.createChild("badge");
                                  probe = &badge->addComponent<Probe>();
                                });
  // A quarter of the clip: position is a quarter of (2, 0, 4), rotation a quarter of 90 degrees
  // and scale 1 plus a quarter of 2. The badge is inactive until 0.5 s, but its Probe still
  // receives values.
  frames(1, 0.25f);
  EXPECT_FALSE(badge->activeSelf());
  EXPECT_EQ(animator.transform().localPosition(), Vector3(0.5f, 0, 1));
  EXPECT_NEAR(mesh->transform().localEulerAngles().y, 22.5f, 1e-3f);
  EXPECT_NEAR(mesh->transform().localScale().x, 1.5f, 1e-5f);
  EXPECT_EQ(probe->values, (std::vector<float>{1, 0, 0, 1}));  // colour comes after alpha in the clip
  frames(1, 0.25f);
  EXPECT_TRUE(badge->activeSelf());
  frames(2, 0.25f);
  EXPECT_EQ(animator.transform().localPosition(), Vector3(2, 0, 4));
  EXPECT_NEAR(mesh->transform().localEulerAngles().y, 90.0f, 1e-3f);
  // Nothing on persona takes fillAmount. Four frames have tried to apply it, and the message must
  // still appear only once.
  EXPECT_EQ(Log::global().count(
                "Animation clip 'Turn': no component of 'Animated/persona' takes the property 'fillAmount'"),
            1);

  // Once the clip has ended it lets go: code may move the object again.
  animator.transform().setLocalPosition({7, 0, 7});
  frames(2, 0.25f);
  EXPECT_EQ(animator.transform().localPosition(), Vector3(7, 0, 7));
}

// A target that is missing in one frame must not be given up for good: the lookup has to succeed
// in a later frame of the same state. The track's single key gives a constant value, so any frame
// that applies it sets (0, 1, 0).
TEST_F(AnimatorTest, ATrackFindsATargetMadeAfterTheStateStarted) {
  Animator& animator =
      animated(R"({"states": [{"name": "Bob", "clip": {"duration": 1, "loop": true, "tracks": [
      {"path": "persona", "property": "position", "keys": [{"time": 0, "value": [0, 1, 0]}]}]}}]})");
  frames(1, 0.1f);
  SceneObject& persona = animator.object().createChild("persona");
  frames(1, 0.1f);
  EXPECT_EQ(persona.transform().localPosition(), Vector3(0, 1, 0));
}

// An event may change or remove the animator that is firing it. One Mark shares the event's time
// and the other lies later in the same frame, so both would be recorded if the step went on with
// the old clip. Unlike an ended clip that goes to its next state, Play does not hand the rest of
// the frame to the new state.
TEST_F(AnimatorTest, AStateChangeOrTeardownDuringAnEventStopsTheRestOfTheClip) {
  struct Case {
    const char* function;
    const char* argument;
    Fired expected;
  };
  for (const Case& c : {Case{"Play", R"({"string": "B"})", {"h:Say(b)@1"}},
                        Case{"DisableAnimator", "null", {"h:DisableAnimator@1"}},
                        Case{"DestroyAnimator", "null", {"h:DestroyAnimator@1"}},
                        Case{"DestroyObject", "null", {"h:DestroyObject@1"}}}) {
    fired.clear();
    // Doubled braces are literal braces to fmt, and the two single pairs take the function name
    // and its argument. The argument is pasted in as raw JSON, so it can be an object or null.
    std::string text = fmt::format(R"({{"states": [
        {{"name": "A", "clip": {{"duration": 1, "events": [{{"time": 0, "function": "{}", "argument": {}}},
                                                         {{"time": 0, "function": "Mark"}},
                                                         {{"time": 0.05, "function": "Mark"}}]}}}},
        {{"name": "B", "clip": {{"duration": 1, "events": [{{"time": 0.1, "function": "Say", "argument": {{"string": "b"}}}}]}}}}]}})",
                                   c.function, c.argument);
    animated(text.c_str());
    frames(1, 0.1f);  // the old clip's Marks never fire; B starts from 0 and reaches 0.1 next frame
    frames(1, 0.1f);
    Fired expected = c.expected;
    if (std::string(c.function) == "Play") expected = {"h:Say(b)@2"};
    EXPECT_EQ(fired, expected) << c.function;
  }
}

TEST_F(AnimatorTest, TheSystemStepsAnimatorsInCreationOrder) {
  AnimatorController& c =
      controller(R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "function": "Mark"}]}}]})");
  auto scene = std::make_unique<Scene>(engine, "Test");
  for (const char* name : {"first", "second", "third"}) {
    SceneObject& o = scene->createObject(name);
    o.addComponent<Hooks>().label = name;
    // The three animators share one controller, yet each fires its own Mark, so playback state
    // belongs to the animator and not to the controller.
    o.addComponent<Animator>().controller = &c;
  }
  engine.setActiveScene(std::move(scene));
  frames(1, 0.02f);
  // The fixture's engine has not run a frame before this, so firstFrame can stay 0 and the labels
  // still start at 1.
  EXPECT_EQ(fired, (Fired{"first:Mark@1", "second:Mark@1", "third:Mark@1"}));
  EXPECT_EQ(engine.system<AnimationSystem>()->animatorCount(), 3u);
}

TEST_F(AnimatorTest, AnEngineSetUpWithoutAnimationGetsItWithItsFirstAnimator) {
  AnimatorController& c =
      controller(R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "function": "Mark"}]}}]})");
  // Unlike the fixture's engine, this one is never given an AnimationSystem by the test. Adding
  // the Animator to a scene and running it has to be enough to bring the system in.
  Engine bare;
  auto scene = std::make_unique<Scene>(bare, "Bare");
  SceneObject& o = scene->createObject("Animated");
  o.addComponent<Hooks>();
  o.addComponent<Animator>().controller = &c;
  bare.setActiveScene(std::move(scene));
  bare.frame(0.02f);
  ASSERT_NE(bare.system<AnimationSystem>(), nullptr);
  // The new engine starts its own frame count and firstFrame is still 0 from SetUp, so the first
  // frame is labelled 1.
  EXPECT_EQ(fired, (Fired{"h:Mark@1"}));
}

}  // namespace
}  // namespace barn
