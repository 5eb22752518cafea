#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/Engine.h"

namespace barn {

using AnalyticsValue = std::variant<int64_t, double, std::string, bool>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

// The analytics client: the game reports the app opening and a few events to it and never reads
// anything back. Called on the main thread; completion callbacks run on the main thread too.
class AnalyticsClient : public EngineSystem {
 public:
  using Completion = std::function<void()>;

  virtual bool isInitialized() const = 0;
  // Starts the initialisation; `onComplete` (may be empty) runs once it has completed.
  virtual void initialize(Completion onComplete) = 0;
  // One opening (or return to the foreground) of the application.
  virtual void reportAppOpen() = 0;
  virtual void logAppEvent(const std::string& name, std::optional<double> valueToSum,
                           const AnalyticsParameters& parameters) = 0;
};

}  // namespace barn
