#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace barn {

class SceneObject;

// A device that travels a path of point markers (saws, sticky boxes) sits on a root whose
// child 0 is the mover and whose further children mark the points.

// The path as world positions: the mover's own position first, then the markers in child order.
std::vector<Vector3> markerPathPositions(const SceneObject& root);

// A root without a point marker cannot run; reports it as a content error naming the object and
// `component`, with `mover` naming what stands still ("saw"). False when there is a marker.
bool reportPathWithoutMarker(const SceneObject& root, std::string_view component, std::string_view mover);

}  // namespace barn
