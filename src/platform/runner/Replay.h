#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace barn {

// A replay file that cannot be read: the message names the file and the line.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One scripted event. A replay file holds one per line:
//   FRAME touch FINGER PHASE X Y   PHASE began|moved|stationary|ended|cancelled, X Y pixels, y up
//   FRAME key NAME                 NAME as SDL names keys: Right, F7, Escape, Return
// Blank lines and lines starting with "#" are ignored. Frames count from 0.
struct ReplayEvent {
  enum class Kind { Touch, Key };

  uint64_t frame = 0;
  Kind kind = Kind::Touch;
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;
  std::string key;
  int line = 0;  // in the file, counting from 1
};

// Parses replay text; `fileName` only labels the errors ("file:line: message").
std::vector<ReplayEvent> parseReplay(std::string_view text, const std::string& fileName);

// Feeds a replay into the engine's input, each event at its frame. A key event presses the
// key at its frame and releases it at the next one.
class ReplayInput : public InputSource {
 public:
  // The largest frame a replay (or a headless run) goes to: some nineteen days at 60 frames a
  // second, far from where a frame count could wrap.
  static constexpr uint64_t kMaxFrame = 100'000'000;
  // Replay files are small text files; anything larger is refused unread.
  static constexpr uintmax_t kMaxFileBytes = 16u << 20;

  explicit ReplayInput(std::vector<ReplayEvent> events);
  // Reads and parses a replay file (a regular file of at most kMaxFileBytes); throws ReplayError.
  static ReplayInput fromFile(const std::filesystem::path& path);

  void feed(uint64_t frame, Input& input) override;

  const std::vector<ReplayEvent>& events() const { return events_; }
  // The frame after the last event (0 for an empty replay).
  uint64_t endFrame() const;

 private:
  std::vector<ReplayEvent> events_;  // by frame, file order within a frame
  size_t next_ = 0;
  std::vector<std::string> releaseNext_;
};

}  // namespace barn
