/*
 * Holds the points of the box's loop and the index that decides which comes next. Targets go out
 * through giveTarget, which steps the index on afterwards, so the index normally stands one past
 * the target last given; a retreat has to undo that step as well. Both index functions wrap around
 * the ends of the list.
 */
#include "mechanics/StickyBoxHandler.h"

#include "mechanics/MarkerPath.h"
#include "mechanics/StickyBoxBehaviour.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void StickyBoxHandler::reflect(TypeBuilder<StickyBoxHandler>& type) {
  type.field("myStickyBox", &StickyBoxHandler::myStickyBox)
      .field("nextPositionIndex", &StickyBoxHandler::nextPositionIndex)
      .field("positionsList", &StickyBoxHandler::positionsList)
      .operation("ResetPositions", &StickyBoxHandler::ResetPositions)
      .operation("ChangeNextPosition", &StickyBoxHandler::ChangeNextPosition)
      .operation("RetreatOnePosition", &StickyBoxHandler::RetreatOnePosition)
      .operation("IndexPlus", &StickyBoxHandler::IndexPlus)
      .operation("IndexMinus", &StickyBoxHandler::IndexMinus);
}

void StickyBoxHandler::onCreate() {
  reportPathWithoutMarker(object(), "StickyBoxHandler", "sticky box");
}

void StickyBoxHandler::onStart() {
  SceneObject* box = object().child(0);
  myStickyBox = box ? box->getComponent<StickyBoxBehaviour>() : nullptr;
  ResetPositions();
}

void StickyBoxHandler::ResetPositions() {
  // The index is left alone, so after a reset the loop goes on from the same entry number.
  positionsList = markerPathPositions(object());
}

void StickyBoxHandler::ChangeNextPosition() {
  giveTarget();
}

void StickyBoxHandler::RetreatOnePosition() {
  // One step undoes giveTarget's advance and the other reaches the entry before the last target:
  // after entry 2 the index is 3, becomes 1, and entry 1 goes out.
  IndexMinus(2);
  giveTarget();
}

void StickyBoxHandler::giveTarget() {
  StickyBoxBehaviour* box = myStickyBox.get();
  // Without a box or a path the index doesn't move either.
  if (!box || !hasPath()) return;
  // An index set out of the path (in content, or by a shorter path after ResetPositions) starts
  // the loop again.
  if (nextPositionIndex < 0 || static_cast<size_t>(nextPositionIndex) >= positionsList.size())
    nextPositionIndex = 0;
  box->SetNextPos(positionsList[static_cast<size_t>(nextPositionIndex)]);
  IndexPlus(1);
}

void StickyBoxHandler::IndexPlus(int32_t quantity) {
  if (quantity <= 0 || positionsList.empty()) return;
  const auto last = static_cast<int32_t>(positionsList.size()) - 1;
  // With three points, 2 steps from index 2 lead to 0 and then 1. An index beyond the end also
  // goes to 0.
  for (int32_t step = 0; step < quantity; ++step)
    nextPositionIndex = nextPositionIndex >= last ? 0 : nextPositionIndex + 1;
}

void StickyBoxHandler::IndexMinus(int32_t quantity) {
  if (quantity <= 0 || positionsList.empty()) return;
  const auto last = static_cast<int32_t>(positionsList.size()) - 1;
  // With three points, 2 steps back from index 1 lead to 0 and then 2; a negative index goes to
  // the last entry.
  for (int32_t step = 0; step < quantity; ++step)
    nextPositionIndex = nextPositionIndex <= 0 ? last : nextPositionIndex - 1;
}

}  // namespace barn
