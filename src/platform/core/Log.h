#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace barn {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The engine log: developer messages as plain lines. Keeps what was written so that tests
// and the debug overlay can read it; echoes to stderr unless told to stay quiet.
class Log {
 public:
  static Log& global();

  void write(LogLevel level, std::string_view text);
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }

  template <class... Args>
  void infof(fmt::format_string<Args...> format, Args&&... args) {
    info(fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  void warningf(fmt::format_string<Args...> format, Args&&... args) {
    warning(fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  void errorf(fmt::format_string<Args...> format, Args&&... args) {
    error(fmt::format(format, std::forward<Args>(args)...));
  }

  std::vector<LogLine> lines() const;
  // How many lines equal `text` exactly.
  int count(std::string_view text) const;
  bool contains(std::string_view fragment) const;
  void clear();
  void setEcho(bool echo);

  using Listener = std::function<void(const LogLine&)>;
  // Returns an id for removeListener.
  int addListener(Listener listener);
  void removeListener(int id);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
  bool echo_ = true;
};

inline Log& log() {
  return Log::global();
}

}  // namespace barn
