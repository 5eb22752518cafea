/*
 * Writes the mission line once, before the first frame, from the configured wording and a stored
 * count, and only if missionBlock is set and the label exists.
 */
#include "shop/MissionManagerMenu.h"

#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"

namespace barn {

void MissionManagerMenu::reflect(TypeBuilder<MissionManagerMenu>& type) {
  type.field("missionBlock", &MissionManagerMenu::missionBlock)
      .field("textMissionBlock", &MissionManagerMenu::textMissionBlock)
      .field("textForMissionBlock", &MissionManagerMenu::textForMissionBlock);
}

void MissionManagerMenu::onStart() {
  if (!missionBlock || !textMissionBlock) return;
  const Storage* storage = engine().system<Storage>();
  // Without a storage system the count is taken as 0.
  const int32_t done = storage ? storage->getInt("Block") : 0;
  textMissionBlock->text = textForMissionBlock + " (" + std::to_string(4) + "/" + std::to_string(done) + ") ";
}

}  // namespace barn
