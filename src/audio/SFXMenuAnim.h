#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class AudioClip;

// Sound hooks for the menu's small animations: the clip goes to the level's sound manager or to
// the menu's (`getSoundManagerMenu` picks the level's).
class SFXMenuAnim : public Component {
 public:
  bool getSoundManagerMenu = false;

  static void reflect(TypeBuilder<SFXMenuAnim>& type);

  void ActiveSFX(AudioClip* sfx);
  void ActiveSFXClound(AudioClip* sfx);
  void ActiveSFXButtonsWin(float volume);
};

}  // namespace barn
