/*
 * Reports the app opening at once or initialises analytics first, and does nothing when the engine
 * has no analytics client.
 */
#include "ads/AppOpenReport.h"

namespace barn {

void appOpenStep(Engine& engine, const AnalyticsClient::Completion& completion) {
  AnalyticsClient* analytics = engine.system<AnalyticsClient>();
  if (!analytics) return;
  if (analytics->isInitialized())
    analytics->reportAppOpen();
  else
    analytics->initialize(completion);
}

AnalyticsClient::Completion makeAppOpenCompletion() {
  // Captures nothing and looks the engine up when it runs, so a completion arriving after the
  // engine has gone does nothing.
  return [] {
    if (Engine* engine = Engine::currentOrNull())
      if (AnalyticsClient* analytics = engine->system<AnalyticsClient>()) analytics->reportAppOpen();
  };
}

void logMyActualLevel(Engine& engine, int32_t level) {
  if (AnalyticsClient* analytics = engine.system<AnalyticsClient>())
    analytics->logAppEvent("My Actual Level", std::nullopt, {{"Level", int64_t{level}}});
}

}  // namespace barn
