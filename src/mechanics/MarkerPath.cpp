/*
 * Reads a device's path from the children of its root and reports a root that has too few of them.
 */
#include "mechanics/MarkerPath.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace barn {

std::vector<Vector3> markerPathPositions(const SceneObject& root) {
  std::vector<Vector3> positions;
  for (size_t index = 0; index < root.childCount(); ++index)
    positions.push_back(root.child(index)->transform().position());
  return positions;
}

bool reportPathWithoutMarker(const SceneObject& root, std::string_view component, std::string_view mover) {
  // Child 0 is the mover, so two children are the least that make a path: one child is reported,
  // two pass.
  if (root.childCount() >= 2) return false;
  log().errorf(
      "Content error: object \"{}\", component {}: the {} path has no point marker (child 0 is the {}, the "
      "markers follow it); the {} stands still",
      root.path(), component, mover, mover, mover);
  return true;
}

}  // namespace barn
