#include "ads/MainThreadWorker.h"

#include "platform/core/Log.h"

namespace barn {

MainThreadWorker::~MainThreadWorker() {
  onDestroy();
}

void MainThreadWorker::onCreate() {
  claimInstance(instance, this);
}

void MainThreadWorker::onDestroy() {
  std::deque<Job> dropped;  // destroyed after the lock is released
  std::lock_guard lock(queue_->mutex);
  queue_->closed = true;
  dropped.swap(queue_->jobs);
}

void MainThreadWorker::AddJob(Job newJob) {
  if (!newJob) return;
  std::lock_guard lock(queue_->mutex);
  if (queue_->closed) return;
  queue_->jobs.push_back(std::move(newJob));
}

size_t MainThreadWorker::PendingJobs() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->jobs.size();
}

void MainThreadWorker::Drain() {
  // Keep the queue alive even if a job destroys this component.
  std::shared_ptr<Queue> queue = queue_;
  for (;;) {
    Job job;
    {
      std::lock_guard lock(queue->mutex);
      if (queue->jobs.empty() || queue->closed) return;
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
    }
    // The job runs outside the lock: it may add further jobs.
    try {
      job();
    } catch (const std::exception& e) {
      log().errorf("A main-thread job failed: {}", e.what());
      return;
    } catch (...) {
      log().error("A main-thread job failed");
      return;
    }
  }
}

}  // namespace barn
