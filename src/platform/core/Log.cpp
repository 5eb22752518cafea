/*
 * Keeps log lines in memory, echoes them to stderr and passes them to listeners. One mutex guards
 * the lines, the listeners and the echo flag, and lines() returns a copy so that readers need no
 * lock.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace barn {

namespace {
constexpr size_t kMaxKeptLines = 20000;
}

Log& Log::global() {
  static Log instance;
  return instance;
}

void Log::write(LogLevel level, std::string_view text) {
  std::vector<Listener> listeners;
  LogLine line{level, std::string(text)};
  {
    std::lock_guard lock(mutex_);
    // At 20000 lines the oldest 10000 go at once, so the costly shift of the remainder happens
    // once per 10000 writes, not on each one.
    if (lines_.size() >= kMaxKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 2);
    lines_.push_back(line);
    if (echo_) {
      const char* prefix = level == LogLevel::Error     ? "error: "
                           : level == LogLevel::Warning ? "warning: "
                                                        : "";
      std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    for (auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  // Listeners run on a copied list after the lock is released: the mutex is not recursive, so a
  // listener that logs or removes itself would otherwise deadlock.
  for (auto& listener : listeners) listener(line);
}

std::vector<LogLine> Log::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int Log::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& line : lines_) n += line.text == text;
  return n;
}

bool Log::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::setEcho(bool echo) {
  std::lock_guard lock(mutex_);
  echo_ = echo;
}

int Log::addListener(Listener listener) {
  std::lock_guard lock(mutex_);
  // Ids count up and are not reused after a removal.
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Log::removeListener(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](auto& entry) { return entry.first == id; });
}

}  // namespace barn
