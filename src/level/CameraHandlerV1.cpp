/*
 * Turns two marker positions into a camera placement in two steps whose order matters: the markers
 * are snapped first, then read back, so the camera is worked out from whole-number edges. Both
 * steps return without a message when a reference they need is null; the logging is done once, at
 * start.
 */
#include "level/CameraHandlerV1.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/RenderComponents.h"

namespace barn {

void CameraHandlerV1::reflect(TypeBuilder<CameraHandlerV1>& type) {
  type.field("calcCamSizeOnStart", &CameraHandlerV1::calcCamSizeOnStart)
      .field("calcCamPosOnStart", &CameraHandlerV1::calcCamPosOnStart)
      .field("cameraSizeCoefficient", &CameraHandlerV1::cameraSizeCoefficient);
}

void CameraHandlerV1::onStart() {
  topBound = object().child(0);
  rightBound = object().child(1);
  mycamera = object().getComponentInChildren<Camera>();
  if (!topBound || !rightBound) {
    log().error("CameraHandlerV1 on '" + object().path() +
                "': the rig needs its top marker (child 0) and right marker (child 1); the camera "
                "is not framed");
    return;
  }
  if (!mycamera) {
    log().error("CameraHandlerV1 on '" + object().path() +
                "': no camera on the rig or below it; the camera is not framed");
    return;
  }
  CalculateBoundsPosition();
  CalculateCamera();
}

void CameraHandlerV1::CalculateBoundsPosition() {
  if (!topBound || !rightBound) return;
  // Both positions are copied before either marker moves, because each new position mixes
  // coordinates of the two. The halves use the unrounded values: right.x 9.6 and top.z 6.4 put the
  // top marker at (4.8, 0.5, 6) and the right one at (10, 0.5, 3.2).
  const Vector3 right = rightBound->transform().position();
  const Vector3 top = topBound->transform().position();
  topBound->transform().setPosition(Vector3{right.x / 2, 0.5f, roundHalfToEven(top.z)});
  rightBound->transform().setPosition(Vector3{roundHalfToEven(right.x), 0.5f, top.z / 2});
}

void CameraHandlerV1::CalculateCamera() {
  if (!topBound || !rightBound || !mycamera) return;
  const Vector3 right = rightBound->transform().position();
  const Vector3 top = topBound->transform().position();
  const float centreX = right.x / 2;
  const float centreZ = top.z / 2;
  // A zero coefficient would make the orthographic size zero.
  if (cameraSizeCoefficient == 0) cameraSizeCoefficient = 1;
  // After the snap the marker's y is 0.5, so y and z cancel and the width is the absolute value of
  // right.x. With right.x 10 and top.z 6 the camera goes to (5, 7, -0.7).
  const float width = (right - Vector3{0, 0.5f, right.z}).length();
  if (calcCamPosOnStart) mycamera->transform().setPosition(Vector3{centreX, 7, centreZ - 3.7f});
  if (calcCamSizeOnStart) mycamera->orthographicSize = width * cameraSizeCoefficient;
}

}  // namespace barn
