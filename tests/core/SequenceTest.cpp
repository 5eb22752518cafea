/*
 * Checks how coroutine sequences started on a component are timed, stopped and ended by the
 * engine. The coroutines note the engine's frame count after their waits, while the fixture drives
 * the engine with frames of a fixed length. Sequences run before a frame is counted, so a wait
 * that ends in the fifth frame is noted as 4. Further tests end a sequence early, from outside,
 * from within or by an exception, and check that the engine has none left running.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Counts frames until each wait of a sequence ends.
class Waiter : public Component {
 public:
  // Holds frame indexes counted from zero, except in stopsItself, which pushes 1 and 2 as plain
  // markers.
  std::vector<uint64_t> resumedAtFrame;
  Sequence waitThenMark(float seconds) {
    co_await wait(seconds);
    resumedAtFrame.push_back(engine().time().frameCount);
  }
  Sequence twoWaits(float first, float second) {
    co_await wait(first);
    resumedAtFrame.push_back(engine().time().frameCount);
    co_await wait(second);
    resumedAtFrame.push_back(engine().time().frameCount);
  }
  Sequence everyFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      co_await nextFrame();
      resumedAtFrame.push_back(engine().time().frameCount);
    }
  }
  Sequence stopsItself() {
    co_await nextFrame();
    resumedAtFrame.push_back(1);
    // The coroutine is running at this point, so it carries on to its next co_await and is not
    // resumed from there.
    stopAllSequences();
    co_await nextFrame();
    resumedAtFrame.push_back(2);  // never reached
  }
};

// The members are public because the functions in StopCase reach them from outside the class.
class SequenceTest : public ::testing::Test {
 public:
  void SetUp() override {
    Log::global().setEcho(false);
    auto scene = std::make_unique<Scene>(engine, "Test");
    object = &scene->createObject("Holder");
    waiter = &object->addComponent<Waiter>();
    engine.setActiveScene(std::move(scene));
  }
  void runFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  Engine engine;
  SceneObject* object = nullptr;
  Waiter* waiter = nullptr;
};

struct WaitCase {
  float seconds;
  float frameTime;
  uint64_t expectedFrames;  // frames that must end before the wait is over
};

class SequenceWaitTest : public SequenceTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SequenceWaitTest, WaitEndsAfterTheRightNumberOfFrames) {
  const WaitCase& c = GetParam();
  waiter->startSequence(waiter->waitThenMark(c.seconds));
  // The three extra frames let a late wait fail on its index, and they would expose a sequence
  // that marks twice.
  runFrames(static_cast<int>(c.expectedFrames) + 3, c.frameTime);
  ASSERT_EQ(waiter->resumedAtFrame.size(), 1u);
  // frameCount is counted after the frame's sequences run, so the frame index is the count.
  EXPECT_EQ(waiter->resumedAtFrame[0], c.expectedFrames - 1);
}

// A wait of 0.1 s takes 5 frames of 0.02 s or 6 frames of 1/60 s. These waits end right on a frame
// boundary, where float rounding could cost one frame too many. A wait shorter than a frame, even
// one of 0 s, still takes one frame.
INSTANTIATE_TEST_SUITE_P(FrameTimes, SequenceWaitTest,
                         ::testing::Values(WaitCase{0.1f, 0.02f, 5}, WaitCase{0.1f, 1.0f / 60, 6},
                                           WaitCase{0.4f, 1.0f / 60, 24}, WaitCase{1.8f, 1.0f / 30, 54},
                                           WaitCase{0.01f, 1.0f / 60, 1}, WaitCase{0.0f, 1.0f / 60, 1},
                                           WaitCase{0.05f, 0.1f, 1}));

// Marks come in the order the waits end, not the order of starting: the 0.04 s wait ends in the
// second frame (index 1), the 0.1 s wait in the fifth (index 4).
TEST_F(SequenceTest, SeveralSequencesRunAtOnceOnOneComponent) {
  waiter->startSequence(waiter->waitThenMark(0.1f));
  waiter->startSequence(waiter->waitThenMark(0.04f));
  runFrames(10, 0.02f);
  EXPECT_EQ(waiter->resumedAtFrame, (std::vector<uint64_t>{1, 4}));
}

// The first wait takes two frames (index 1), and the second counts three more from there (index
// 4), the same end as one wait of 0.1 s.
TEST_F(SequenceTest, ConsecutiveWaitsAddUp) {
  waiter->startSequence(waiter->twoWaits(0.04f, 0.06f));
  runFrames(10, 0.02f);
  EXPECT_EQ(waiter->resumedAtFrame, (std::vector<uint64_t>{1, 4}));
}

// A sequence started between frames resumes in the very next frame, hence the first index 0.
TEST_F(SequenceTest, NextFrameResumesOncePerFrame) {
  waiter->startSequence(waiter->everyFrame(3));
  runFrames(5, 0.02f);
  EXPECT_EQ(waiter->resumedAtFrame, (std::vector<uint64_t>{0, 1, 2}));
}

struct StopCase {
  const char* name;
  void (*stop)(SequenceTest&, SequenceId);
};

class SequenceStopTest : public SequenceTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SequenceStopTest, SequenceEndsWithItsOwner) {
  Ref<Waiter> ref(waiter);
  SequenceId id = waiter->startSequence(waiter->waitThenMark(0.1f));
  // Only 0.04 s of the 0.1 s wait has passed here, so the sequence is stopped mid-wait. The ten
  // frames afterwards would be enough to finish it if it were still running.
  runFrames(2, 0.02f);
  GetParam().stop(*this, id);
  runFrames(10, 0.02f);
  // Where the stop destroys the component, the Ref is empty and there is no list left to read; the
  // running count below covers those cases.
  if (ref) {
    EXPECT_TRUE(ref->resumedAtFrame.empty());
  }
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SequenceStopTest,
    ::testing::Values(
        StopCase{"ComponentDestroyed", [](SequenceTest& fixture, SequenceId) { fixture.waiter->destroy(); }},
        StopCase{"ObjectDestroyed", [](SequenceTest& fixture, SequenceId) { fixture.object->destroy(); }},
        StopCase{"ObjectDeactivated",
                 [](SequenceTest& fixture, SequenceId) { fixture.object->setActive(false); }},
        StopCase{"StoppedById",
                 [](SequenceTest& fixture, SequenceId id) { fixture.waiter->stopSequence(id); }},
        StopCase{"SceneUnloaded",
                 [](SequenceTest& fixture, SequenceId) {
                   fixture.engine.setActiveScene(std::make_unique<Scene>(fixture.engine, "Next"));
                 }}),
    [](const auto& param) { return std::string(param.param.name); });

// Disabling a component differs from deactivating its object, which does end the sequences.
TEST_F(SequenceTest, DisablingTheComponentDoesNotStopItsSequences) {
  waiter->startSequence(waiter->waitThenMark(0.04f));
  waiter->setEnabled(false);
  runFrames(5, 0.02f);
  EXPECT_EQ(waiter->resumedAtFrame.size(), 1u);
}

TEST_F(SequenceTest, SequenceStoppingItselfEndsAtItsNextWait) {
  waiter->startSequence(waiter->stopsItself());
  runFrames(5, 0.02f);
  EXPECT_EQ(waiter->resumedAtFrame, (std::vector<uint64_t>{1}));
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(SequenceTest, FailingSequenceIsLoggedAndEnds) {
  struct Thrower : Component {
    Sequence fail() {
      // Waiting first puts the throw inside an engine frame instead of inside startSequence, so
      // the frame loop has to deal with it.
      co_await nextFrame();
      throw std::runtime_error("boom");
    }
  };
  auto& thrower = object->addComponent<Thrower>();
  Log::global().clear();
  thrower.startSequence(thrower.fail());
  runFrames(3, 0.02f);
  EXPECT_TRUE(Log::global().contains("boom"));
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

}  // namespace
}  // namespace barn
