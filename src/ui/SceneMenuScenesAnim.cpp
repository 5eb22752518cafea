/*
 * Opens the level scene chosen by the menu controller: ActiveNextScene checks that the controller
 * exists, then starts LoadNextScene, which waits frame by frame for the load.
 */
#include "ui/SceneMenuScenesAnim.h"

#include "platform/runtime/Engine.h"
#include "ui/SceneMenuScenes.h"

namespace barn {

void SceneMenuScenesAnim::reflect(TypeBuilder<SceneMenuScenesAnim>& type) {
  type.operation("ActiveNextScene", &SceneMenuScenesAnim::ActiveNextScene);
}

void SceneMenuScenesAnim::ActiveNextScene() {
  if (!SceneMenuScenes::instance) {
    log().error("SceneMenuScenesAnim: there is no menu controller to name the scene to open");
    return;
  }
  startSequence(LoadNextScene());
}

Sequence SceneMenuScenesAnim::LoadNextScene() {
  // The controller fills sceneLoad in its onStart; before that the name is empty.
  auto operation = engine().loadSceneAsync(SceneMenuScenes::instance->sceneLoad);
  while (!operation->isDone) co_await nextFrame();
}

}  // namespace barn
