#pragma once

#include "platform/analytics/AnalyticsClient.h"

namespace barn {

// The app-open step of the game's analytics: report the opening to the client, or, while the
// client is not initialised yet, initialise it with `completion`, which reports the opening once
// the client is ready. Each calling class keeps one completion (made by makeAppOpenCompletion on
// first use) and passes it every time.
void appOpenStep(Engine& engine, const AnalyticsClient::Completion& completion);

// A completion that reports the app open to the running engine's analytics client.
AnalyticsClient::Completion makeAppOpenCompletion();

// The level event: "My Actual Level" with the one parameter "Level" (the level the player
// continues from) and no value to sum.
void logMyActualLevel(Engine& engine, int32_t level);

}  // namespace barn
