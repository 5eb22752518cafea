#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace barn {

// An X display for tests that open a real window: the one in DISPLAY when there is one,
// otherwise a private Xvfb server started here and stopped with this object. SDL is told to
// use X11 on it.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool available() const { return !name_.empty(); }
  // Why there is no display (for a skip message).
  const std::string& problem() const { return problem_; }

 private:
  std::string name_;
  std::string problem_;
  std::optional<std::string> previousDriver_;
  pid_t server_ = -1;
};

}  // namespace barn
