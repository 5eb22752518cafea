#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class AudioSource;

// A hook that plays its own audio source (a jingle timed by an animation).
class ActiveMusic : public Component {
 public:
  Ref<AudioSource> myAs;

  static void reflect(TypeBuilder<ActiveMusic>& type);

  void ActiveSound();
};

}  // namespace barn
