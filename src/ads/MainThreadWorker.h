#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/reflect/Reflect.h"

namespace barn {

// Brings work from other threads (the advertising client's callbacks) onto the main thread:
// any thread adds a job, the main thread runs the queued jobs, oldest first, every frame.
class MainThreadWorker : public Component {
 public:
  using Job = std::function<void()>;

  static inline Ref<MainThreadWorker> instance;

  ~MainThreadWorker() override;

  // Appends a job and returns at once; never runs it, even on the main thread. Safe from any
  // thread. A job added through an instance whose scene is gone never runs.
  void AddJob(Job newJob);
  // AddJob on the shared instance, for any thread: `instance` itself may only be read on the
  // main thread, where scenes come and go. False (the job dropped) when no instance is live.
  static bool AddSharedJob(Job newJob);

  // Runs queued jobs until the queue is empty, including jobs added while draining. A job
  // that throws ends this drain (logged); the jobs behind it run at the next one.
  void Drain();

  size_t PendingJobs() const;

  void onCreate() override;
  // Queued jobs go with the scene, unrun.
  void onDestroy() override;
  // The drain runs after animation, so jobs queued by animation events run in the same frame.
  void onLateUpdate() override { Drain(); }

 private:
  // Shared with jobs' producers, so that a thread still holding the queue after the scene
  // went cannot touch freed memory.
  struct Queue {
    std::mutex mutex;
    std::deque<Job> jobs;
    bool closed = false;
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();

  // The shared instance's queue, published for other threads.
  static inline std::mutex sharedMutex_;
  static inline std::weak_ptr<Queue> shared_;
};

}  // namespace barn
