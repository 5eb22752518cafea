#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/DebugMessage.h"

namespace barn {

class SceneObject;
class Text;

// The HUD's on-screen log: a frame-rate label and a fixed number of message rows, the newest
// message in the first row with the time it arrived and the time since the one before it.
//
// Messages come from the main thread and from the advertising client's threads. The rows'
// times and the clock live in a state shared with those threads (one lock, the clock atomic);
// the labels change only in jobs run on the main thread, so a thread never touches the HUD.
// With the overlay off, or a panel without rows, messages go to the engine's log.
class DebugScreen {
 public:
  // Layout of the root panel by child index: 1 holds the frame-rate label, 2 to n - 1 are the
  // rows; a row's children 2, 3 and 4 hold its message, time and difference labels.
  void awake(bool enabled, SceneObject* root);
  // The label shows the configured physics rate (1 / fixed step, truncated) followed by " fps".
  void update(float fixedDeltaTime);
  void fixedUpdate(float fixedDeltaTime);
  // Any thread.
  void addMessage(const std::string& message);
  // Stops taking messages for the shared slot (the HUD is going).
  void close();

  // Any thread: the message reaches the live HUD's overlay, or the log when there is none.
  static void addSharedMessage(const std::string& message);

  bool enabled() const { return shared_->enabled; }
  float timer() const { return shared_->timer.load(); }
  std::vector<DebugMessage> messages() const;

  // "mm:ss" of the time rounded to the millisecond (hours are not shown).
  static std::string formatTime(float seconds);
  // Seconds without a leading zero, "." and truncated hundredths ("1.23"; minutes not shown).
  static std::string formatDifference(float seconds);

 private:
  struct Shared {
    std::mutex mutex;  // serialises messages: one is fully entered before the next begins
    std::vector<DebugMessage> rows;
    std::atomic<float> timer{0};
    bool enabled = false;  // written before the state is published, read-only afterwards
  };
  static void enter(const std::shared_ptr<Shared>& shared, const std::string& message);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  Ref<Text> fpsCountText_;

  static inline std::mutex publishedMutex_;
  static inline std::weak_ptr<Shared> published_;
};

}  // namespace barn
