/*
 * Samples an object's position after each engine frame to find where it rests, and compares such a
 * list with the stops a test expects.
 */
#include "support/PathStops.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

std::vector<Vector3> restingPoints(Engine& engine, const SceneObject& mover, float seconds, float frame) {
  std::vector<Vector3> seen;
  Vector3 last = mover.transform().position();
  for (float t = 0; t < seconds; t += frame) {
    engine.frame(frame);
    Vector3 now = mover.transform().position();
    // The second check keeps a long rest from being recorded again: from A, frames at A, A, B, C,
    // C give A, C.
    if (samePosition(now, last) && (seen.empty() || !samePosition(seen.back(), now))) seen.push_back(now);
    last = now;
  }
  return seen;
}

::testing::AssertionResult beginsWithStops(const std::vector<Vector3>& seen,
                                           const std::vector<Vector3>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    // Stops beyond the expected ones are accepted, and an empty expectation always succeeds.
    if (i >= seen.size()) return ::testing::AssertionFailure() << "only " << seen.size() << " stops";
    if (!samePosition(seen[i], expected[i]))
      return ::testing::AssertionFailure() << "stop " << i << " at " << seen[i].x << ", " << seen[i].z;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace barn
