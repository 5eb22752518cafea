/*
 * Loads the scene named by the menu controller in the background. After a load that succeeds
 * loading_ stays true, so further presses remain ignored.
 */
#include "ui/SceneMenuScenesAnim.h"

#include "platform/runtime/Engine.h"
#include "ui/SceneMenuScenes.h"

namespace barn {

void SceneMenuScenesAnim::reflect(TypeBuilder<SceneMenuScenesAnim>& type) {
  type.operation("ActiveNextScene", &SceneMenuScenesAnim::ActiveNextScene);
}

void SceneMenuScenesAnim::ActiveNextScene() {
  if (loading_) return;
  if (!SceneMenuScenes::instance) {
    log().error("SceneMenuScenesAnim: there is no menu controller to name the scene to open");
    return;
  }
  // Set before the sequence starts, because the sequence is what clears it again on failure.
  loading_ = true;
  startSequence(LoadNextScene());
}

Sequence SceneMenuScenesAnim::LoadNextScene() {
  auto operation = engine().loadSceneAsync(SceneMenuScenes::instance->sceneLoad);
  while (!operation->isDone) co_await nextFrame();
  // A load that failed leaves the menu usable again.
  if (operation->failed) loading_ = false;
}

}  // namespace barn
