/*
 * Takes the sound and vibration switches, has the save record written, and redraws the on/off
 * objects from that record. The display therefore follows what the record holds rather than the
 * argument passed in. Without a record, nothing is saved or redrawn.
 */
#include "ui/MenuSettings.h"

#include "audio/SoundManager.h"
#include "persistence/JsonLoad.h"

namespace barn {

namespace {

// The two objects get opposite states, and either may be left unwired.
void showPair(const Ref<SceneObject>& on, const Ref<SceneObject>& off, bool value) {
  if (on) on->setActive(value);
  if (off) off->setActive(!value);
}

}  // namespace

void MenuSettings::reflect(TypeBuilder<MenuSettings>& type) {
  type.field("goSfxEnabledOn", &MenuSettings::goSfxEnabledOn)
      .field("goSfxEnabledOff", &MenuSettings::goSfxEnabledOff)
      .field("goVibrationEnabledOn", &MenuSettings::goVibrationEnabledOn)
      .field("goVibrationEnabledOff", &MenuSettings::goVibrationEnabledOff)
      .operation("SfxActive", &MenuSettings::SfxActive)
      .operation("ConfigVibration", &MenuSettings::ConfigVibration)
      .operation("ToggleSoundsEnabled", &MenuSettings::ToggleSoundsEnabled);
}

void MenuSettings::onStart() {
  // Brings the objects in line with the record before a switch is touched.
  ToggleSoundsEnabled();
}

void MenuSettings::SfxActive(bool active) {
  // The sound manager kept from a level played earlier in the run follows the switch at once.
  if (SoundManager* sound = SoundManager::instance.get())
    sound->SfxActive(active);
  else if (JsonLoad* saveComponent = JsonLoad::instance.get())
    saveComponent->valores.sfxActive = active;
  // With a sound manager present the value went to it alone, and this method did not set the
  // record itself; the redraw still reads the record.
  save();
  ToggleSoundsEnabled();
}

void MenuSettings::ConfigVibration(bool activeVibration) {
  // Vibration has no manager to inform here, so the value goes straight into the record.
  if (JsonLoad* saveComponent = JsonLoad::instance.get())
    saveComponent->valores.vibrationActive = activeVibration;
  save();
  ToggleSoundsEnabled();
}

void MenuSettings::ToggleSoundsEnabled() {
  const JsonLoad* saveComponent = JsonLoad::instance.get();
  if (!saveComponent) return;
  showPair(goSfxEnabledOn, goSfxEnabledOff, saveComponent->valores.sfxActive);
  showPair(goVibrationEnabledOn, goVibrationEnabledOff, saveComponent->valores.vibrationActive);
}

void MenuSettings::save() {
  if (JsonLoad* saveComponent = JsonLoad::instance.get()) saveComponent->SaveDados();
}

}  // namespace barn
