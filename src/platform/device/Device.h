#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Engine.h"

namespace barn {

// True for an address the browser may open: "http" or "https" (any case) followed by "://"
// and a host without spaces; no control characters anywhere.
bool isWebAddress(std::string_view address);

// Hands an address to whatever shows web pages.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when it could not be handed over.
  virtual bool open(const std::string& address) = 0;
};

// Starts a program (xdg-open by default) with the address as its one argument, directly and
// without a shell, so nothing in the address is ever interpreted.
class SpawnUrlOpener : public UrlOpener {
 public:
  explicit SpawnUrlOpener(std::string program = "xdg-open");
  ~SpawnUrlOpener() override;
  bool open(const std::string& address) override;
  // Collects programs that have finished; with `block`, waits for all of them.
  void reap(bool block = false);

 private:
  std::string program_;
  std::vector<pid_t> children_;
};

// A headless run (tests, replays, benchmarks) has no one to show a page to: the address is
// written to the log and nothing is started.
class LogUrlOpener : public UrlOpener {
 public:
  bool open(const std::string& address) override;
};

#ifdef __EMSCRIPTEN__
// In the browser the page opens the address in a new tab (the browser allows it while a tap
// is being handled).
class NewTabUrlOpener : public UrlOpener {
 public:
  bool open(const std::string& address) override;
};
#endif

struct DeviceSettings {
  bool internetReachable = true;
  uint64_t randomStart = 0;  // 0: different numbers every run
};

// The services of the machine the game runs on: internet reachability, the browser,
// quitting, random numbers and the vibrator (a gamepad's rumble on a desktop).
class Device : public EngineSystem {
 public:
  using Rumble = std::function<void(int64_t milliseconds)>;

  explicit Device(Engine& engine, DeviceSettings settings = {});
  ~Device() override;

  // Whether the internet can be reached. The command line's --offline clears it; it may be
  // switched at any time while running, and read from any thread (the ad network's).
  bool internetReachable() const { return internetReachable_.load(); }
  void setInternetReachable(bool reachable);

  // Opens a web address in the browser (only logged in a headless engine). Anything but http
  // and https is refused with a log line. True when the address was handed over.
  bool openUrl(const std::string& address);
  void setUrlOpener(std::unique_ptr<UrlOpener> opener);
  UrlOpener& urlOpener() { return *opener_; }

  // Ends the application after the current frame.
  void quit();

  // A whole number in [min, max); min when the range is empty.
  int randomRange(int min, int max);
  void restartRandom(uint64_t start) { random_ = decltype(random_)(start); }

  // Vibrates for `milliseconds` (0 is allowed and does nothing noticeable): a line in the
  // log, and the rumble of every connected gamepad.
  void vibrate(int64_t milliseconds);
  // Replaces the gamepad rumble (tests, or a platform with a real vibrator).
  void setRumble(Rumble rumble) { rumble_ = std::move(rumble); }

  void frameEnded() override;

 private:
  Engine& engine_;
  std::atomic<bool> internetReachable_;
  std::mt19937_64 random_;
  std::unique_ptr<UrlOpener> opener_;
  Rumble rumble_;
};

// Rumbles every connected gamepad that SDL knows for `milliseconds`; does nothing when
// SDL's game controller support is not running.
void rumbleGamepads(int64_t milliseconds);

}  // namespace barn
