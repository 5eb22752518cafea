/*
 * Checks the debug overlay by building a small HUD scene, posting messages to its UIManager and
 * reading the row labels back. With the overlay on and usable, a message is stored at once but its
 * labels change through the MainThreadWorker queue, so a test runs a frame before it reads them.
 * With the overlay off, or without rows or a queue, the message goes to the log, which is why each
 * set-up clears it. The last test posts from several threads while scenes are replaced.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/MainThreadWorker.h"
#include "game_registration.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "ui/DebugScreen.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

constexpr float kStep = 0.02f;

// A HUD holding nothing but the debug overlay: a root panel laid out as the overlay expects
// (child 1 the frame-rate label, then `rows` rows whose children 2, 3 and 4 hold the labels),
// and the main-thread job queue that carries the label changes.
class DebugScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    Log::global().clear();
    registerAllTypes(TypeRegistry::global());
  }

  // Builds a new scene and makes it the active one, replacing any earlier one. The root and fps
  // pointers are set again here, so they refer to the newest scene.
  UIManager& makeHud(bool enabled, int rows, bool withJobQueue = true) {
    auto scene = std::make_unique<Scene>(engine, "Debug");
    if (withJobQueue) scene->createObject("Jobs").addComponent<MainThreadWorker>();
    SceneObject& panel = scene->createObject("DebugScreen");
    // The panel starts inactive so that tests can see whether the overlay switched it on or left
    // it alone.
    panel.setActive(false);
    panel.createChild("Background");
    fps = &panel.createChild("Fps").addComponent<Text>();
    fps->SetText("-- fps");
    for (int r = 0; r < rows; ++r) {
      SceneObject& row = panel.createChild("Row" + std::to_string(r));
      row.createChild("Stripe");
      row.createChild("Mark");
      for (const char* name : {"Message", "Time", "Difference"})
        row.createChild(name).addComponent<Text>().SetText(std::string("initial ") + name);
    }
    root = &panel;
    SceneObject& hudObject = scene->createObject("HUD");
    // The HUD object is kept inactive until enabled and the panel are set, so the UIManager
    // becomes active with its settings in place.
    hudObject.setActive(false);
    UIManager& hud = hudObject.addComponent<UIManager>();
    hud.debugScreenEnabled = enabled;
    hud.debugScreenGameObject = &panel;
    hudObject.setActive(true);
    engine.setActiveScene(std::move(scene));
    return hud;
  }

  // The texts of row r: message, time, difference.
  std::vector<std::string> row(int r) {
    // Skips the first two children, the background and the frame-rate label.
    SceneObject* rowObject = root->child(static_cast<size_t>(r) + 2);
    std::vector<std::string> texts;
    for (size_t child : {2u, 3u, 4u}) texts.push_back(rowObject->child(child)->getComponent<Text>()->text);
    return texts;
  }
  void runSeconds(float seconds) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a frame: 1
    // second is 50 frames of 0.02.
    for (float t = 0; t < seconds - 1e-4f; t += kStep) engine.frame(kStep);
  }

  Engine engine;
  SceneObject* root = nullptr;
  Text* fps = nullptr;
};

TEST_F(DebugScreenTest, OverlayOffWritesToTheLogAndChangesNoRow) {
  UIManager& hud = makeHud(false, 3);
  engine.frame(kStep);
  hud.DebugScreenAddMessage("Ad loaded");
  EXPECT_EQ(Log::global().count("Ad loaded"), 1);
  // Nothing may be queued either, since a waiting job would change a row in the next frame.
  EXPECT_EQ(MainThreadWorker::instance->PendingJobs(), 0u);
  engine.frame(kStep);
  EXPECT_EQ(row(0), (std::vector<std::string>{"initial Message", "initial Time", "initial Difference"}));
  EXPECT_FALSE(root->activeSelf()) << "the panel keeps the state the scene gave it";
  EXPECT_EQ(fps->text, "-- fps");
  EXPECT_EQ(hud.debugTimer(), 0.0f) << "the clock runs only while the overlay is on";
}

TEST_F(DebugScreenTest, APanelWithoutRowsOrWithoutAJobQueueWritesToTheLog) {
  for (bool jobQueue : {true, false}) {
    Log::global().clear();
    // Each pass takes away one thing only: first the rows with the queue present, then the queue
    // with two rows present.
    UIManager& hud = makeHud(true, jobQueue ? 0 : 2, jobQueue);
    engine.frame(kStep);
    hud.DebugScreenAddMessage("Banner shown");
    EXPECT_EQ(Log::global().count("Banner shown"), 1) << "job queue " << jobQueue;
  }
}

TEST_F(DebugScreenTest, NewestMessageFirstAndTheOldestFallsOff) {
  UIManager& hud = makeHud(true, 4);
  EXPECT_TRUE(root->activeSelf());
  // Five messages, one second apart, go into four rows, so M1 is pushed out.
  for (int m = 1; m <= 5; ++m) {
    runSeconds(1.0f);
    hud.DebugScreenAddMessage("M" + std::to_string(m));
  }
  // Runs the queued label changes of M5, which was posted after the last frame.
  engine.frame(kStep);
  EXPECT_EQ(row(0), (std::vector<std::string>{"M5", "00:05", "+1.00"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"M4", "00:04", "+1.00"}));
  EXPECT_EQ(row(2)[0], "M3");
  EXPECT_EQ(row(3)[0], "M2");
  std::vector<DebugMessage> messages = hud.debugMessages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_NEAR(messages[0].messageTime, 5.0f, 1e-3f);
  EXPECT_NEAR(messages[3].messageTime, 2.0f, 1e-3f);
  EXPECT_EQ(Log::global().count("M1"), 0) << "an overlay message does not reach the log";
}

TEST_F(DebugScreenTest, TheFirstMessageShowsItsOwnTimeAsDifferenceAndASecondInTheSameStepKeepsIt) {
  UIManager& hud = makeHud(true, 3);
  // 62 frames bring the clock to 1.24. The first message has no predecessor, so its difference is
  // counted from 0.
  runSeconds(1.24f);
  hud.DebugScreenAddMessage("first");
  hud.DebugScreenAddMessage("second");
  engine.frame(kStep);
  EXPECT_EQ(row(0)[0], "second");
  EXPECT_EQ(row(0)[1], "00:01");
  EXPECT_EQ(row(0)[2], "+1.24") << "no difference in the same step: the label keeps the first one's";
  EXPECT_EQ(row(1), (std::vector<std::string>{"first", "00:01", "+1.24"}));
  // The stored difference is 0 even though the row still shows "+1.24"; only the label is left
  // unchanged.
  EXPECT_EQ(hud.debugMessages()[0].messageTimeDifference, 0.0f);
}

TEST_F(DebugScreenTest, FrameRateLabelShowsThePhysicsRate) {
  struct Case {
    float fixedStep;
    const char* label;
  };
  // The rate is 1 / fixedStep as a whole number: 1 / 0.0166 is about 60.2 and 1 / 0.03 about 33.3.
  // The frame length stays 1/60 throughout, so it cannot be what the label shows.
  for (Case c : {Case{0.02f, "50 fps"}, Case{0.0166f, "60 fps"}, Case{0.03f, "33 fps"}}) {
    makeHud(true, 1);
    engine.time().fixedDeltaTime = c.fixedStep;
    engine.frame(1.0f / 60);
    EXPECT_EQ(fps->text, c.label) << c.fixedStep;
  }
}

TEST(DebugScreenFormats, TimesAndDifferences) {
  struct Case {
    float seconds;
    const char* time;
    const char* difference;
  };
  // Minutes wrap at the hour: 3725 s is 62 min 5 s and shows "02:05". The difference keeps only
  // the seconds within the minute and cuts after hundredths, so 65.5 gives "5.50" and 0.019 gives
  // "0.01". Yet 59.9996 counts as a full minute in both formats.
  for (Case c :
       {Case{0, "00:00", "0.00"}, Case{1.234f, "00:01", "1.23"}, Case{65.5f, "01:05", "5.50"},
        Case{3725, "02:05", "5.00"}, Case{59.9996f, "01:00", "0.00"}, Case{0.019f, "00:00", "0.01"}}) {
    EXPECT_EQ(DebugScreen::formatTime(c.seconds), c.time) << c.seconds;
    EXPECT_EQ(DebugScreen::formatDifference(c.seconds), c.difference) << c.seconds;
  }
}

// The advertising client posts from its own threads while scenes come and go: every message
// either reaches a live overlay or the log, never a HUD that is gone.
class DebugScreenThreadTest : public DebugScreenTest {};

TEST_F(DebugScreenThreadTest, MessagesFromOtherThreadsWhileScenesComeAndGo) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([&stop, t] {
      // The limit ends the thread even if stop is never seen.
      for (int m = 0; m < 5000 && !stop; ++m)
        UIManager::DebugScreenAddSharedMessage("thread " + std::to_string(t) + " message " +
                                               std::to_string(m));
    });
  for (int scene = 0; scene < 20; ++scene) {
    // Alternates overlay on and off, so messages meet both destinations as well as the change
    // between scenes.
    makeHud(scene % 2 == 0, 3);
    for (int frame = 0; frame < 3; ++frame) engine.frame(kStep);
  }
  stop = true;
  // The threads hold a reference to stop, so they must finish before it goes out of scope;
  // destroying a thread that is still joinable would also end the program.
  for (std::thread& poster : posters) poster.join();
  // Runs jobs that were queued before the threads ended. Nothing is compared, as the outcome
  // depends on timing: the test passes by getting here.
  engine.frame(kStep);
  SUCCEED();
}

}  // namespace
}  // namespace barn
