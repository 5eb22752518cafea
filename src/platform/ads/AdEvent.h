#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace barn {

// An event of the advertising client. Handlers may be added and removed from any thread; raising
// it calls a copy of the handler list taken when it is raised, outside the lock, so a handler may
// remove handlers (its own included) or call the client again without deadlocking.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using HandlerId = uint64_t;

  HandlerId add(Handler handler) {
    std::lock_guard lock(mutex_);
    HandlerId id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  // Removing a handler that is not registered does nothing.
  void remove(HandlerId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
  }
  size_t handlerCount() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  void raise(const Args&... args) const {
    std::vector<std::pair<HandlerId, Handler>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& [id, handler] : copy) handler(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<HandlerId, Handler>> handlers_;
  HandlerId nextId_ = 1;
};

}  // namespace barn
