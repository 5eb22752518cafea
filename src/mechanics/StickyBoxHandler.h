#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class StickyBoxBehaviour;

// The path of a sticky box: on the path's root, whose child 0 is the box and whose further
// children mark the points. The box stops at its start, then at each marker in child order,
// as a closed loop; a retreat steps the loop back.
class StickyBoxHandler : public Component {
 public:
  Ref<StickyBoxBehaviour> myStickyBox;
  int32_t nextPositionIndex = 1;       // the entry of positionsList to take next
  std::vector<Vector3> positionsList;  // world positions: the box's start, then the markers

  static void reflect(TypeBuilder<StickyBoxHandler>& type);

  // A root without a point marker is reported as a content error here; such a box stands still.
  void onCreate() override;
  void onStart() override;

  // The path from where the box and the markers stand now.
  void ResetPositions();
  // The box's stop ended: the entry at nextPositionIndex becomes its target.
  void ChangeNextPosition();
  // Part of the box's retreat: the target one entry before the last one given.
  void RetreatOnePosition();
  // Steps nextPositionIndex forwards (backwards) `quantity` times around the loop.
  void IndexPlus(int32_t quantity);
  void IndexMinus(int32_t quantity);

  // Whether the path has a point to travel to.
  bool hasPath() const { return positionsList.size() >= 2; }

 private:
  // Hands the box the entry at nextPositionIndex, then moves the index on by one.
  void giveTarget();
};

}  // namespace barn
