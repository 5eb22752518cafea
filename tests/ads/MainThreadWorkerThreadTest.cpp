/*
 * Tests the job queue that carries work from other threads to the main thread: a job waits until
 * engine.frame drains the queue. The cases cover order, jobs added during a drain, a throwing job,
 * several producers at once and jobs whose scene is replaced. Most add to one particular worker,
 * which lives only as long as its scene. The last goes through the static call, which reaches
 * whichever worker is live and tells whether it took the job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ads/MainThreadWorker.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// These run under ThreadSanitizer in CI (the name holds "Thread").
class MainThreadWorkerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    auto scene = std::make_unique<Scene>(engine, "Jobs");
    // The scene owns the worker, so this pointer must not be used once another scene is active.
    worker = &scene->createObject("MainThreadWorker").addComponent<MainThreadWorker>();
    engine.setActiveScene(std::move(scene));
  }
  Engine engine;
  MainThreadWorker* worker = nullptr;
  // Has no lock of its own: jobs append to it inside engine.frame, on the test's thread.
  std::vector<std::string> ran;
};

TEST_F(MainThreadWorkerThreadTest, JobsFromAnotherThreadRunInOrderInOneDrain) {
  std::thread producer([&] {
    worker->AddJob([&] { ran.push_back("A"); });
    worker->AddJob([&] { ran.push_back("B"); });
  });
  // Joining before the frame guarantees that both jobs are queued when the single drain starts.
  producer.join();
  EXPECT_TRUE(ran.empty());  // adding never runs a job
  engine.frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
}

TEST_F(MainThreadWorkerThreadTest, JobAddedByAJobRunsInTheSameDrainAfterTheQueuedOnes) {
  worker->AddJob([&] {
    ran.push_back("first");
    // Joins the back of the queue while "second" is already waiting, so it runs third, still
    // within the same frame.
    worker->AddJob([&] { ran.push_back("added by first"); });
  });
  worker->AddJob([&] { ran.push_back("second"); });
  engine.frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "added by first"}));
}

TEST_F(MainThreadWorkerThreadTest, FailingJobEndsTheDrainAndTheRestRunNext) {
  worker->AddJob([&] { ran.push_back("before"); });
  // The exception is logged and ends this frame's drain. The failed job is not tried again: the
  // next frame runs only "after".
  worker->AddJob([] { throw std::runtime_error("no ad loaded"); });
  worker->AddJob([&] { ran.push_back("after"); });
  engine.frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
  EXPECT_TRUE(Log::global().contains("no ad loaded"));
  engine.frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
}

TEST_F(MainThreadWorkerThreadTest, ManyProducersWhileTheMainThreadDrains) {
  std::atomic<int> count{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) worker->AddJob([&] { count.fetch_add(1, std::memory_order_relaxed); });
    });
  // These frames overlap the producers, and how many jobs each one runs is left open.
  for (int frame = 0; frame < 50; ++frame) engine.frame(1.0f / 60);
  for (auto& t : producers) t.join();
  // With all producers joined, this frame runs whatever is left, which makes the total exactly 4 x
  // 250 = 1000.
  engine.frame(1.0f / 60);
  EXPECT_EQ(count.load(), 1000);
}

TEST_F(MainThreadWorkerThreadTest, JobsOfAnUnloadedSceneNeverRun) {
  worker->AddJob([&] { ran.push_back("stale"); });
  // The Ref turns empty when its worker is destroyed, which the plain pointer cannot show.
  Ref<MainThreadWorker> ref(worker);
  engine.setActiveScene(std::make_unique<Scene>(engine, "Next"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(MainThreadWorker::instance);
  engine.frame(1.0f / 60);
  EXPECT_TRUE(ran.empty());
}

TEST_F(MainThreadWorkerThreadTest, SharedJobsFromAnotherThreadFollowTheLiveInstanceAcrossScenes) {
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0}, ranOnMain{0};
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> wrongThread{false};
  std::thread producer([&] {
    while (!stop.load()) {
      if (MainThreadWorker::AddSharedJob([&] {
            // Only a flag is set here; the main thread checks it after the producer has ended.
            if (std::this_thread::get_id() != mainThread) wrongThread = true;
            ranOnMain.fetch_add(1);
          }))
        posted.fetch_add(1);
      std::this_thread::yield();
    }
  });
  // Scenes come and go under the producer, each with a worker of its own.
  for (int round = 0; round < 20; ++round) {
    auto scene = std::make_unique<Scene>(engine, "Jobs " + std::to_string(round));
    scene->createObject("MainThreadWorker").addComponent<MainThreadWorker>();
    engine.setActiveScene(std::move(scene));
    // Until this scene's worker has run some of the producer's jobs.
    const int before = ranOnMain.load();
    // The frame limit turns a lost job into a failed check below instead of a hang.
    for (int frame = 0; frame < 100000 && ranOnMain.load() == before; ++frame) {
      engine.frame(1.0f / 60);
      std::this_thread::yield();
    }
    EXPECT_GT(ranOnMain.load(), before) << "round " << round;
  }
  stop = true;
  // A job may run before the producer has counted it as posted, so the two totals are compared
  // only after the join.
  producer.join();
  engine.frame(1.0f / 60);
  EXPECT_FALSE(wrongThread);
  EXPECT_LE(ranOnMain.load(), posted.load());  // jobs of unloaded scenes are dropped, never run twice

  // With no live worker, a shared job is refused.
  engine.setActiveScene(std::make_unique<Scene>(engine, "No Jobs"));
  EXPECT_FALSE(MainThreadWorker::AddSharedJob([] {}));
}

}  // namespace
}  // namespace barn
