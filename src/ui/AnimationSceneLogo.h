#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace barn {

// The logo scene: shows the logo for `time` seconds, then opens the scene at build index
// `nextSceneBuild`.
class AnimationSceneLogo : public Component {
 public:
  float time = 2.0f;
  int32_t nextSceneBuild = 1;

  static void reflect(TypeBuilder<AnimationSceneLogo>& type);

  void onStart() override;

 private:
  Sequence OpenNextScene();
};

}  // namespace barn
