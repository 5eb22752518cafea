#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// Hooks for the interface's animation events: an animation reaches a keyed event and calls one
// of these on its own object, which passes it on to the HUD or the level manager.
class DesabledAnimator : public Component {
 public:
  Ref<Animator> myAnim;
  Ref<Animator> buttonAdsAnimPlay;
  Ref<SceneObject> tapWinOrLosepSetActive;

  static void reflect(TypeBuilder<DesabledAnimator>& type);

  void DesabledObject();
  void DesabledAnim();
  void ActiveAnim();
  void ActiveAnim(bool active);
  void WinIenumAnimTextCoins();
  void DeathActiveButtons();
  void ActiveTime();
  void DesabledButtonTap();
  // The controller on the given object plays "ButtonAdsEndGameIdle".
  void ActiveButtonAds(SceneObject* buttonAdsAnim);
  // A panel's opening and closing clips call these: the level stays paused while the panel is
  // open. Each hook lets go only of the pause it holds itself, so a closed state playing as
  // the scene starts resumes nothing.
  void DespauseGame();
  void PauseGame();
  void ShopActivePopUp();
  // The shop panel's hooks: the pop-up is filled before it shows (while an offer is pending),
  // and the card row scrolls to the card of the skin in use.
  void ShopActivePreAnim();
  void PositionMyScrollBar();
  // After a continue (the revive flag set) and up to level 60: asks for the "StageSkip" video and
  // opens the skip offer, which holds the death countdown while it is shown.
  void ActivePopUpNextLevel();
  void ButtonAdsAnimActivePlay();

 private:
  bool holdingPause = false;
};

}  // namespace barn
