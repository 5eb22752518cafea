#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class SawBehaviour;

// The path of a saw: on the path's root, whose child 0 is the saw and whose further children
// mark the points. The saw travels its start, then the markers in child order, as a closed loop.
class SawHandler : public Component {
 public:
  Ref<SawBehaviour> mySaw;
  int32_t nextPositionIndex = 1;
  std::vector<Vector3> positionsList;  // world positions: the saw's start, then the markers

  static void reflect(TypeBuilder<SawHandler>& type);

  // A root without a point marker is reported as a content error here; such a saw stands still.
  void onCreate() override;
  void onStart() override;

  // The saw reached its target: the next point of the loop becomes its target.
  void ChangeNextPosition();
  // For scene bindings. Before the path is set up the value is kept and applied then.
  void SetActive(bool value);

  // Whether the path has a point to travel to.
  bool hasPath() const { return positionsList.size() >= 2; }

 private:
  std::optional<bool> pendingActive_;
  bool started_ = false;
};

}  // namespace barn
