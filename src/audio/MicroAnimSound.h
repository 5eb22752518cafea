#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class AudioClip;

// A sound hook for a small animation in a level: the clip plays on the sound manager's
// micro-animation source.
class MicroAnimSound : public Component {
 public:
  static void reflect(TypeBuilder<MicroAnimSound>& type);

  void Activesfx(AudioClip* acSfx);
};

}  // namespace barn
