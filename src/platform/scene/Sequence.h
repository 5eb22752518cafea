#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Coroutines.h"

namespace barn {

using SequenceId = uint64_t;

// A timed sequence: a coroutine that waits in game time and acts in between.
//
//   Sequence GameManager::StartNextScene(float time, std::string scene) {
//     co_await wait(time);
//     ...
//   }
//   startSequence(StartNextScene(0.4f, nextScene));
//
// The owning component keeps it running; it is destroyed, unresumed, with its owner.
class Sequence {
 public:
  struct promise_type {
    // When to resume: not before this game time, and not before this frame (never in the
    // frame it suspended in).
    double resumeAt = 0;
    uint64_t earliestFrame = 0;
    std::function<bool()> until;
    std::exception_ptr failure;

    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace sequence_detail {
// The scheduler's clock, read by the awaiters when they suspend.
double now();
// The index of the first frame after the current one (a wait never ends in its own frame).
uint64_t nextFrameIndex();
}  // namespace sequence_detail

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const noexcept {
    handle.promise().resumeAt = sequence_detail::now() + seconds;
    handle.promise().earliestFrame = sequence_detail::nextFrameIndex();
    handle.promise().until = nullptr;
  }
  void await_resume() const noexcept {}
};

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const noexcept {
    handle.promise().resumeAt = 0;
    handle.promise().earliestFrame = sequence_detail::nextFrameIndex();
    handle.promise().until = nullptr;
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Sequence::Handle handle) const {
    handle.promise().resumeAt = 0;
    handle.promise().earliestFrame = sequence_detail::nextFrameIndex();
    handle.promise().until = condition;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time (always at least until the next frame).
inline WaitSeconds wait(float seconds) {
  return {seconds};
}
inline WaitNextFrame nextFrame() {
  return {};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
  return {std::move(condition)};
}

}  // namespace barn
