/*
 * Writes each analytics report as a stamped JSON line at the end of a file, opening and closing
 * the file for every line. Initialisation only queues its callback; the next frameEnded() marks
 * the client initialised and runs what is queued. Reports are written whether or not that has
 * happened.
 */
#include "platform/analytics/JsonLinesAnalytics.h"

#include <chrono>
#include <fstream>

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace barn {

namespace {

nlohmann::ordered_json stamped(const char* report) {
  auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  nlohmann::ordered_json line;
  line["time"] = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
  line["report"] = report;
  return line;
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path folder) : folder_(std::move(folder)) {}

void JsonLinesAnalytics::initialize(Completion onComplete) {
  initializing_ = true;
  waiting_.push_back(std::move(onComplete));
}

void JsonLinesAnalytics::frameEnded() {
  if (!initializing_) return;
  // Flags and queue are settled before any callback runs: a callback sees isInitialized() true,
  // and one that calls initialize() again is queued for the next frame end without disturbing this
  // loop.
  initializing_ = false;
  initialized_ = true;
  std::vector<Completion> done;
  done.swap(waiting_);
  for (Completion& completion : done)
    if (completion) completion();
}

void JsonLinesAnalytics::reportAppOpen() {
  append(stamped("appOpen").dump());
}

void JsonLinesAnalytics::logAppEvent(const std::string& name, std::optional<double> valueToSum,
                                     const AnalyticsParameters& parameters) {
  nlohmann::ordered_json line = stamped("event");
  line["name"] = name;
  if (valueToSum) line["valueToSum"] = *valueToSum;
  // Starting from an explicit object makes an event without parameters write {} rather than null.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : parameters)
    std::visit([&values, &key = key](const auto& v) { values[key] = v; }, value);
  line["parameters"] = std::move(values);
  append(line.dump());
}

void JsonLinesAnalytics::append(const std::string& line) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  std::ofstream out(file(), std::ios::binary | std::ios::app);
  out << line << '\n';
  // Closing flushes the buffered line, so the check below also catches a write that fails only
  // then.
  out.close();
  if (!out) log().errorf("Analytics: cannot append to {}", file().string());
}

}  // namespace barn
