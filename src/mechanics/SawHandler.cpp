/*
 * Collects the points of a saw's loop at the start and deals them out one at a time as the saw's
 * next target. After each hand-over nextPositionIndex already names the entry that follows.
 * Requests to switch the saw go straight through to it, except that one made before the start is
 * held until the first target is set.
 */
#include "mechanics/SawHandler.h"

#include "mechanics/MarkerPath.h"
#include "mechanics/SawBehaviour.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void SawHandler::reflect(TypeBuilder<SawHandler>& type) {
  type.field("mySaw", &SawHandler::mySaw)
      .field("nextPositionIndex", &SawHandler::nextPositionIndex)
      .field("positionsList", &SawHandler::positionsList)
      .operation("SetActive", &SawHandler::SetActive)
      .operation("ChangeNextPosition", &SawHandler::ChangeNextPosition);
}

void SawHandler::onCreate() {
  reportPathWithoutMarker(object(), "SawHandler", "saw");
}

void SawHandler::onStart() {
  started_ = true;
  SceneObject& root = object();
  SceneObject* sawObject = root.child(0);
  mySaw = sawObject ? sawObject->getComponent<SawBehaviour>() : nullptr;
  positionsList = markerPathPositions(root);
  if (SawBehaviour* saw = mySaw.get()) {
    if (hasPath()) {
      // Entry 0 is where the saw stands, so entry 1 is the first target; with two points the index
      // then wraps to 0.
      nextPositionIndex = 1;
      ChangeNextPosition();
    } else {
      saw->nextPosition = positionsList.empty() ? saw->transform().position() : positionsList[0];
    }
    if (pendingActive_) saw->SetActive(*pendingActive_);
  }
  pendingActive_.reset();
}

void SawHandler::ChangeNextPosition() {
  SawBehaviour* saw = mySaw.get();
  if (!saw || !hasPath()) return;
  if (nextPositionIndex < 0 || static_cast<size_t>(nextPositionIndex) >= positionsList.size())
    nextPositionIndex = 0;
  saw->nextPosition = positionsList[static_cast<size_t>(nextPositionIndex)];
  ++nextPositionIndex;
  if (static_cast<size_t>(nextPositionIndex) >= positionsList.size()) nextPositionIndex = 0;
}

void SawHandler::SetActive(bool value) {
  if (!started_) {
    pendingActive_ = value;
    return;
  }
  if (SawBehaviour* saw = mySaw.get()) saw->SetActive(value);
}

}  // namespace barn
