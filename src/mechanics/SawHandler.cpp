#include "mechanics/SawHandler.h"

#include "mechanics/SawBehaviour.h"
#include "platform/core/Log.h"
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
  const SceneObject& root = object();
  if (root.childCount() < 2)
    log().errorf(
        "Content error: object \"{}\", component SawHandler: the saw path has no point marker (child 0 is "
        "the saw, the markers follow it); the saw stands still",
        root.path());
}

void SawHandler::onStart() {
  started_ = true;
  SceneObject& root = object();
  SceneObject* sawObject = root.child(0);
  mySaw = sawObject ? sawObject->getComponent<SawBehaviour>() : nullptr;
  positionsList.clear();
  if (sawObject) positionsList.push_back(sawObject->transform().position());
  for (size_t index = 1; index < root.childCount(); ++index)
    positionsList.push_back(root.child(index)->transform().position());
  if (SawBehaviour* saw = mySaw.get()) {
    if (hasPath()) {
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
