#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// The menu's settings panel: the sound switch (music and effects together) and the vibration
// switch of the save record, the same two the level's settings panel has. Each switch is a pair
// of buttons of which the one matching the record shows; a change is saved at once.
class MenuSettings : public Component {
 public:
  Ref<SceneObject> goSfxEnabledOn;
  Ref<SceneObject> goSfxEnabledOff;
  Ref<SceneObject> goVibrationEnabledOn;
  Ref<SceneObject> goVibrationEnabledOff;

  static void reflect(TypeBuilder<MenuSettings>& type);

  void SfxActive(bool active);
  void ConfigVibration(bool activeVibration);
  // Shows the button of each pair that matches the record.
  void ToggleSoundsEnabled();

  void onStart() override;

 private:
  void save();
};

}  // namespace barn
