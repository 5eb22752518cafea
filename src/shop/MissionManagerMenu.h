#pragma once

#include <string>

#include "platform/reflect/Reflect.h"
#include "platform/ui/Graphic.h"

namespace barn {

// The menu's mission line: the wording and the progress out of 4 kept in the preference store
// ("Block").
class MissionManagerMenu : public Component {
 public:
  bool missionBlock = false;
  Ref<Text> textMissionBlock;
  std::string textForMissionBlock;

  static void reflect(TypeBuilder<MissionManagerMenu>& type);

  void onStart() override;
};

}  // namespace barn
