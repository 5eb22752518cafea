#pragma once

#include <filesystem>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace barn {

// The analytics client of this build: every report is appended as one JSON object per line to
// "analytics.jsonl" in the data folder, for example
//   {"time":"2026-12-24T03:00:00Z","report":"appOpen"}
//   {"time":"…","report":"event","name":"My Actual Level","parameters":{"Level":2}}
// (with "valueToSum" when given). Initialisation completes at the end of the frame in which it
// was asked for, like a client that has to start up first. A file that cannot be written is
// logged; the game goes on.
class JsonLinesAnalytics : public AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit JsonLinesAnalytics(std::filesystem::path folder);

  bool isInitialized() const override { return initialized_; }
  void initialize(Completion onComplete) override;
  void reportAppOpen() override;
  void logAppEvent(const std::string& name, std::optional<double> valueToSum,
                   const AnalyticsParameters& parameters) override;

  void frameEnded() override;

  std::filesystem::path file() const { return folder_ / kFileName; }

 private:
  void append(const std::string& line);

  std::filesystem::path folder_;
  bool initialized_ = false;
  bool initializing_ = false;
  std::vector<Completion> waiting_;
};

}  // namespace barn
