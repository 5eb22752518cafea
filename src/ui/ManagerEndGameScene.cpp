/*
 * Uncovers the end scene, and on the way out stores the level it is given under "Levels", covers
 * the scene and loads the menu.
 */
#include "ui/ManagerEndGameScene.h"

#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"

namespace barn {

void ManagerEndGameScene::reflect(TypeBuilder<ManagerEndGameScene>& type) {
  type.field("goLoadAnim", &ManagerEndGameScene::goLoadAnim)
      .operation("ValorLevelPersistReturn", &ManagerEndGameScene::ValorLevelPersistReturn);
}

void ManagerEndGameScene::onCreate() {
  // With goLoadAnim unset, loadAnim stays null and both animations are skipped, but the menu still
  // opens.
  loadAnim = Ref<Animator>(goLoadAnim ? goLoadAnim->getComponent<Animator>() : nullptr);
  if (loadAnim) loadAnim->play("LoadDownBeginAnim");
}

void ManagerEndGameScene::ValorLevelPersistReturn(int32_t persistLevel) {
  // A second press while the scene is covering itself would load the menu twice.
  if (returning_) return;
  returning_ = true;
  if (Storage* storage = engine().system<Storage>()) storage->setInt("Levels", persistLevel);
  if (goLoadAnim) goLoadAnim->setActive(true);
  if (loadAnim) loadAnim->play("LoadReturnMenu");
  startSequence(ReturnToMenu());
}

Sequence ManagerEndGameScene::ReturnToMenu() {
  // The wait leaves the covering animation 1.5 s to play before the scene is replaced.
  co_await wait(1.5f);
  engine().loadScene("MenuLoadScene");
}

}  // namespace barn
