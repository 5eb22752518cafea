/*
 * Starting the component launches a sequence that waits `time` seconds and then loads the scene at
 * `nextSceneBuild`, both of them reflected fields.
 */
#include "ui/AnimationSceneLogo.h"

#include "platform/runtime/Engine.h"

namespace barn {

void AnimationSceneLogo::reflect(TypeBuilder<AnimationSceneLogo>& type) {
  type.field("time", &AnimationSceneLogo::time).field("nextSceneBuild", &AnimationSceneLogo::nextSceneBuild);
}

void AnimationSceneLogo::onStart() {
  startSequence(OpenNextScene());
}

Sequence AnimationSceneLogo::OpenNextScene() {
  co_await wait(time);
  engine().loadScene(nextSceneBuild);
}

}  // namespace barn
