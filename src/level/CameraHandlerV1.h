#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Camera;

// Frames the level with the rig's orthographic camera: child 0 of the rig marks the level's
// far edge, child 1 its right edge. Before the first frame both markers snap to the grid,
// the camera moves over the middle of the level and its size follows the level's width.
class CameraHandlerV1 : public Component {
 public:
  Ref<SceneObject> topBound;    // child 0 of the rig
  Ref<SceneObject> rightBound;  // child 1 of the rig
  Ref<Camera> mycamera;
  bool calcCamSizeOnStart = true;
  bool calcCamPosOnStart = true;
  float cameraSizeCoefficient = 0;  // 0 reads as 1 (and is stored) the first time

  static void reflect(TypeBuilder<CameraHandlerV1>& type);

  void CalculateBoundsPosition();
  void CalculateCamera();

  void onStart() override;
};

}  // namespace barn
