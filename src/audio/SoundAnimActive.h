#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// Sound hooks for screen animations: the whoosh of a passing screen and the rise of panels.
class SoundAnimActive : public Component {
 public:
  static void reflect(TypeBuilder<SoundAnimActive>& type);

  void ActiveSoundPassScreen();
  void ActiveSoundScreenRiseUp();
  void ActiveSoundScreenRiseDown();
  void ActiveSoundScreenRiseShop();
};

}  // namespace barn
