/*
 * Producers reach the queue through a shared pointer, and the main thread takes jobs off it one at
 * a time. One lock guards which queue is published and another guards a queue's contents; the two
 * are not held together. Closing a queue is final: later appends are refused.
 */
#include "ads/MainThreadWorker.h"

#include "platform/core/Log.h"

namespace barn {

MainThreadWorker::~MainThreadWorker() {
  // Covers a worker destroyed without onDestroy; a second run finds the queue already closed and
  // empty.
  onDestroy();
}

void MainThreadWorker::onCreate() {
  if (claimInstance(instance, this)) {
    std::lock_guard lock(sharedMutex_);
    shared_ = queue_;
  }
}

void MainThreadWorker::onDestroy() {
  {
    std::lock_guard lock(sharedMutex_);
    // Withdraws the published queue only if it is this worker's own, so another instance's queue
    // stays reachable.
    if (shared_.lock() == queue_) shared_.reset();
  }
  std::deque<Job> dropped;  // destroyed after the lock is released
  std::lock_guard lock(queue_->mutex);
  queue_->closed = true;
  dropped.swap(queue_->jobs);
}

namespace {

template <class Queue, class Job>
bool append(Queue& queue, Job&& job) {
  std::lock_guard lock(queue.mutex);
  // Tested under the lock that onDestroy closes the queue under, so no job lands behind the final
  // clearing.
  if (queue.closed) return false;
  queue.jobs.push_back(std::forward<Job>(job));
  return true;
}

}  // namespace

void MainThreadWorker::AddJob(Job newJob) {
  if (newJob) append(*queue_, std::move(newJob));
}

bool MainThreadWorker::AddSharedJob(Job newJob) {
  if (!newJob) return false;
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard lock(sharedMutex_);
    queue = shared_.lock();
  }
  return queue && append(*queue, std::move(newJob));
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
