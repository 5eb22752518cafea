/*
 * Keeps the overlay's rows in step with incoming messages. A message is entered under the shared
 * state's lock: the row times shift at once, while the label texts shift in jobs posted to the
 * main thread. Those jobs hold the state weakly and take the same lock when they run. The static
 * entry point finds the live state through a published weak pointer guarded by its own mutex.
 */
#include "ui/DebugScreen.h"

#include <cmath>

#include <fmt/format.h>

#include "ads/MainThreadWorker.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace barn {

namespace {

// A null row, a null holder or a holder without a Text gives null, and the helpers below skip an
// empty label.
Text* labelOn(SceneObject* row, size_t child) {
  SceneObject* holder = row ? row->child(child) : nullptr;
  return holder ? holder->getComponent<Text>() : nullptr;
}

void setText(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->SetText(text);
}

std::string textOf(const Ref<Text>& label) {
  const Text* t = label.get();
  return t ? t->text : std::string();
}

// Rounding happens before the value is split into units, so 59.9996 s becomes 60000 ms and shows
// as "01:00", not "00:59".
long long wholeMilliseconds(float seconds) {
  return std::llround(static_cast<double>(seconds) * 1000.0);
}

}  // namespace

void DebugScreen::awake(bool enabled, SceneObject* root) {
  // Must run while `shared_` is still the old state, because close() compares the published slot
  // with it.
  close();
  auto shared = std::make_shared<Shared>();
  shared->enabled = enabled;
  if (enabled && root) {
    if (Text* fps = labelOn(root, 1)) fpsCountText_ = fps;
    // A panel with five children gives three rows, from children 2, 3 and 4.
    for (size_t index = 2; index < root->childCount(); ++index) {
      SceneObject* row = root->child(index);
      DebugMessage message;
      message.messageText = labelOn(row, 2);
      message.messageTimeText = labelOn(row, 3);
      message.messageTimeDifferenceText = labelOn(row, 4);
      shared->rows.push_back(message);
    }
    root->setActive(true);
  }
  // Published last: once the slot is set, other threads can reach the state, so its rows and
  // `enabled` must be complete.
  shared_ = shared;
  std::lock_guard lock(publishedMutex_);
  published_ = shared_;
}

void DebugScreen::close() {
  std::lock_guard lock(publishedMutex_);
  // Clears the slot only if it still holds this object's state; a screen that has published since
  // keeps its place.
  if (published_.lock() == shared_) published_.reset();
}

void DebugScreen::update(float fixedDeltaTime) {
  // The step is a divisor below, so zero is refused. A step of 0.02 shows "50 fps".
  if (!shared_->enabled || fixedDeltaTime <= 0) return;
  setText(fpsCountText_, fmt::format("{} fps", static_cast<int>(1.0f / fixedDeltaTime)));
}

void DebugScreen::fixedUpdate(float fixedDeltaTime) {
  if (!shared_->enabled) return;
  // Only the main thread writes the clock; other threads read it.
  shared_->timer.store(shared_->timer.load() + fixedDeltaTime);
}

void DebugScreen::addMessage(const std::string& message) {
  enter(shared_, message);
}

void DebugScreen::addSharedMessage(const std::string& message) {
  std::shared_ptr<Shared> shared;
  {
    // The lock covers only the copy of the pointer. The copy then keeps the state alive through
    // enter(), even if the HUD goes meanwhile.
    std::lock_guard lock(publishedMutex_);
    shared = published_.lock();
  }
  if (shared)
    enter(shared, message);
  else
    log().info(message);
}

void DebugScreen::enter(const std::shared_ptr<Shared>& shared, const std::string& message) {
  // Held while jobs are posted, and each job locks the same non-recursive mutex, so a job must not
  // run inside the AddSharedJob call.
  std::lock_guard lock(shared->mutex);
  std::vector<DebugMessage>& rows = shared->rows;
  if (!shared->enabled || rows.empty()) {
    log().info(message);
    return;
  }
  std::weak_ptr<Shared> weak = shared;
  // A job runs on the main thread at the queue's next drain; a HUD gone by then is skipped.
  auto post = [&weak](std::function<void(std::vector<DebugMessage>&)> change) {
    return MainThreadWorker::AddSharedJob([weak, change = std::move(change)] {
      if (std::shared_ptr<Shared> alive = weak.lock()) {
        std::lock_guard jobLock(alive->mutex);
        change(alive->rows);
      }
    });
  };

  const float now = shared->timer.load();
  // Taken before the shift overwrites the first row's time. An empty row has time 0, so a first
  // message at 5 s shows "+5.00".
  const float difference = now - rows[0].messageTime;
  // Every row moves down by one, the last row first (its old text is lost); then the first row
  // takes the new message.
  for (size_t x = rows.size(); x >= 1; --x) {
    if (x > 1) {
      // With three rows, x = 3 copies row 0-based 1 to 2, x = 2 copies 0 to 1, and x = 1 fills row
      // 0. Texts are read when the jobs run, so the jobs depend on running in posting order.
      const size_t from = x - 2;
      const size_t to = x - 1;
      bool posted = post([from, to](std::vector<DebugMessage>& r) {
        setText(r[to].messageText, textOf(r[from].messageText));
        setText(r[to].messageTimeText, textOf(r[from].messageTimeText));
        setText(r[to].messageTimeDifferenceText, textOf(r[from].messageTimeDifferenceText));
      });
      if (!posted) {
        // No job queue in this scene: the labels could never change, so the log gets it.
        log().info(message);
        return;
      }
      // The times move only after the job was accepted, so they do not run ahead of labels that
      // cannot change.
      rows[to].messageTime = rows[from].messageTime;
      rows[to].messageTimeDifference = rows[from].messageTimeDifference;
    } else {
      const std::string time = formatTime(now);
      bool posted = post([message, time](std::vector<DebugMessage>& r) {
        setText(r[0].messageText, message);
        setText(r[0].messageTimeText, time);
      });
      if (!posted) {
        log().info(message);
        return;
      }
      rows[0].messageTime = now;
      rows[0].messageTimeDifference = difference;
      if (difference != 0) {
        const std::string shown = fmt::format("+{}", formatDifference(difference));
        post([shown](std::vector<DebugMessage>& r) { setText(r[0].messageTimeDifferenceText, shown); });
      }
    }
  }
}

std::vector<DebugMessage> DebugScreen::messages() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->rows;
}

std::string DebugScreen::formatTime(float seconds) {
  const long long ms = wholeMilliseconds(seconds);
  // 75.4 s gives "01:15"; minutes wrap at 60, so 3600 s gives "00:00".
  return fmt::format("{:02}:{:02}", (ms / 60000) % 60, (ms / 1000) % 60);
}

std::string DebugScreen::formatDifference(float seconds) {
  const long long ms = wholeMilliseconds(seconds);
  // 61.05 s is 61050 ms: the seconds wrap to 1 and the remaining 50 ms become "05", giving "1.05".
  return fmt::format("{}.{:02}", (ms / 1000) % 60, (ms % 1000) / 10);
}

}  // namespace barn
