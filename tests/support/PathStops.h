#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Math.h"

namespace barn {

class Engine;
class SceneObject;

// The points `mover` comes to rest at, in order, while `engine` runs `seconds` in frames of
// `frame` seconds: a point counts once the mover stands on it for two frames in a row.
std::vector<Vector3> restingPoints(Engine& engine, const SceneObject& mover, float seconds, float frame);

// Whether the points seen begin with the expected ones.
::testing::AssertionResult beginsWithStops(const std::vector<Vector3>& seen,
                                           const std::vector<Vector3>& expected);

}  // namespace barn
