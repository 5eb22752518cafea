#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

class SOLogoHoofrun;
class Text;

// The menu's controller: works out, before the menu's first frame, which level scene its play
// control opens (the level the player has reached, or the developer's level).
class SceneMenuScenes : public Component {
 public:
  static inline Ref<SceneMenuScenes> instance;

  bool activeDevModeLevels = false;
  uint8_t beginLevelDevMod = 1;
  SOLogoHoofrun* soLogo = nullptr;
  int32_t fasesImplement = 1;  // the highest level the build holds
  std::string sceneLoad;
  Ref<Text> txLevelToOpen;  // shows the level the play control opens

  static void reflect(TypeBuilder<SceneMenuScenes>& type);

  std::string NameScene() const { return sceneLoad; }
  // The level the play control opens: always one whose first sub-stage is in the build list
  // (level 1 when the saved level or the configuration leads below it).
  int LevelToOpen() const;
  // The app-open report of the analytics (the menu's intro animation calls it as it starts).
  void IntroAnalytics();

  void onCreate() override;
  void onStart() override;
};

}  // namespace barn
