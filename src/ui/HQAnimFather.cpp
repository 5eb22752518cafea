/*
 * Runs the comic from the pause taken at start to its release at the end. valorAnim is the current
 * panel's index and has two writers: ButtonNextAnim here and HQAnim::NextAnimation. Once it passes
 * 6, the next press goes to EndAnim, which raises the loading screen and leaves the clean-up to
 * FinishComic.
 */
#include "ui/HQAnimFather.h"

#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "ui/TutorialPlayer.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

void play(const Ref<Animator>& animator, const char* state) {
  if (animator) animator->play(state);
}

void hide(const Ref<SceneObject>& object) {
  if (object) object->setActive(false);
}

}  // namespace

void HQAnimFather::reflect(TypeBuilder<HQAnimFather>& type) {
  type.field("anims", &HQAnimFather::anims)
      .field("animLoadScene", &HQAnimFather::animLoadScene)
      .field("buttonEnabled", &HQAnimFather::buttonEnabled)
      .field("hQDesabled", &HQAnimFather::hQDesabled)
      .field("buttonSkipEnabled", &HQAnimFather::buttonSkipEnabled)
      .field("button2SkipEnabled", &HQAnimFather::button2SkipEnabled)
      .field("tutorialPlayer", &HQAnimFather::tutorialPlayer)
      .operation("ButtonNextAnim", &HQAnimFather::ButtonNextAnim)
      .operation("EndAnim", &HQAnimFather::EndAnim);
}

void HQAnimFather::onStart() {
  claimInstance(instance, this);
  if (GameManager::instance) GameManager::instance->PauseGame(true);
}

void HQAnimFather::ButtonNextAnim() {
  const int32_t v = valorAnim;
  if (v > 6) {
    EndAnim();
    return;
  }
  // With v = 2, anims[2] plays "Final", anims[3] plays "Ativado" and the count becomes 3. With v =
  // 6 only "Final" plays, and the following press ends the comic. An index outside anims is
  // skipped, but the count still advances.
  if (v >= 0 && v < static_cast<int32_t>(anims.size())) play(anims[static_cast<size_t>(v)], "Final");
  if (v <= 5 && v + 1 >= 0 && v + 1 < static_cast<int32_t>(anims.size()))
    play(anims[static_cast<size_t>(v + 1)], "Ativado");
  valorAnim = v + 1;
  log().info("PulouAnim");
}

void HQAnimFather::EndAnim() {
  // The end runs once: a press of next or skip while the loading screen plays does nothing.
  if (ending_) return;
  // Set before the sequence starts, so a second call cannot start another during the wait.
  ending_ = true;
  play(animLoadScene, "LoadComplit");
  if (UIManager* hud = UIManager::instance.get()) {
    if (hud->goLoadScream) hud->goLoadScream->setActive(true);
    play(hud->loadHudAnim, "LoadComplit");
  }
  startSequence(FinishComic());
}

Sequence HQAnimFather::FinishComic() {
  // The comic's objects stay up for this half second while the loading animation plays.
  co_await wait(0.5f);
  hide(buttonSkipEnabled);
  hide(button2SkipEnabled);
  hide(buttonEnabled);
  hide(hQDesabled);
  if (tutorialPlayer) tutorialPlayer->ActiveTutorial();
  // Released last, after the comic is hidden and the tutorial is active; this matches the pause
  // taken in onStart.
  if (GameManager::instance) GameManager::instance->PauseGame(false);
}

}  // namespace barn
