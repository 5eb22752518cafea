#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// Hooks of the loading screen's animation events.
class DesabledLoad : public Component {
 public:
  static void reflect(TypeBuilder<DesabledLoad>& type);

  // Saves the record of the scene's save component.
  void SaveGame();
  // Renews the ads of the scene's ads component (ADSMananger::RenewAds).
  void ResetAds();
  // Hides the loading screen.
  void DesabledLoadGameObject();
};

}  // namespace barn
