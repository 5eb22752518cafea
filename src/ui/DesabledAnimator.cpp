/*
 * Gives animation events and controls simple entry points that forward to the game, HUD, shop and
 * ads singletons or toggle a wired object or animator. Targets are null-checked, so an unset one
 * is skipped. The one piece of state kept here is holdingPause, which pairs PauseGame with
 * DespauseGame. The two hooks for the shop's offer pop-up share the save record's
 * valorCoinsEqualPriceSkin as their gate.
 */
#include "ui/DesabledAnimator.h"

#include "ads/ADSMananger.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {

void DesabledAnimator::reflect(TypeBuilder<DesabledAnimator>& type) {
  // ActiveAnim is overloaded, so each registration needs a static_cast to pick the member
  // function; both go under the same name and differ by their parameter.
  type.field("myAnim", &DesabledAnimator::myAnim)
      .field("buttonAdsAnimPlay", &DesabledAnimator::buttonAdsAnimPlay)
      .field("tapWinOrLosepSetActive", &DesabledAnimator::tapWinOrLosepSetActive)
      .operation("DesabledObject", &DesabledAnimator::DesabledObject)
      .operation("DesabledAnim", &DesabledAnimator::DesabledAnim)
      .operation("ActiveAnim", static_cast<void (DesabledAnimator::*)()>(&DesabledAnimator::ActiveAnim))
      .operation("ActiveAnim", static_cast<void (DesabledAnimator::*)(bool)>(&DesabledAnimator::ActiveAnim))
      .operation("WinIenumAnimTextCoins", &DesabledAnimator::WinIenumAnimTextCoins)
      .operation("DeathActiveButtons", &DesabledAnimator::DeathActiveButtons)
      .operation("ActiveTime", &DesabledAnimator::ActiveTime)
      .operation("DesabledButtonTap", &DesabledAnimator::DesabledButtonTap)
      .operation("ActiveButtonAds", &DesabledAnimator::ActiveButtonAds)
      .operation("DespauseGame", &DesabledAnimator::DespauseGame)
      .operation("PauseGame", &DesabledAnimator::PauseGame)
      .operation("ShopActivePopUp", &DesabledAnimator::ShopActivePopUp)
      .operation("ShopActivePreAnim", &DesabledAnimator::ShopActivePreAnim)
      .operation("PositionMyScrollBar", &DesabledAnimator::PositionMyScrollBar)
      .operation("ActivePopUpNextLevel", &DesabledAnimator::ActivePopUpNextLevel)
      .operation("ButtonAdsAnimActivePlay", &DesabledAnimator::ButtonAdsAnimActivePlay);
}

void DesabledAnimator::DesabledObject() {
  object().setActive(false);
}

// Switches off only the animator component; the object stays active, unlike with DesabledObject.
void DesabledAnimator::DesabledAnim() {
  if (myAnim) myAnim->setEnabled(false);
}

void DesabledAnimator::ActiveAnim() {
  if (myAnim) myAnim->setEnabled(true);
}

void DesabledAnimator::ActiveAnim(bool active) {
  if (myAnim) myAnim->setEnabled(active);
}

void DesabledAnimator::WinIenumAnimTextCoins() {
  if (GameManager::instance) GameManager::instance->WinDoubleCoins();
}

void DesabledAnimator::DeathActiveButtons() {
  if (UIManager::instance) UIManager::instance->DeathPlayerActiveAnimButtons();
}

void DesabledAnimator::ActiveTime() {
  if (UIManager::instance) UIManager::instance->InstaTimeActive();
}

void DesabledAnimator::DesabledButtonTap() {
  if (tapWinOrLosepSetActive) tapWinOrLosepSetActive->setActive(false);
}

void DesabledAnimator::ActiveButtonAds(SceneObject* buttonAdsAnim) {
  if (!buttonAdsAnim) return;
  if (Animator* animator = buttonAdsAnim->getComponent<Animator>()) animator->play("ButtonAdsEndGameIdle");
}

// Does nothing unless this component took the pause, so repeated calls release it once. The flag
// drops even when the manager is gone, which leaves the hook ready for the next PauseGame.
void DesabledAnimator::DespauseGame() {
  if (!holdingPause) return;
  holdingPause = false;
  if (GameManager::instance) GameManager::instance->ReleasePause();
}

void DesabledAnimator::PauseGame() {
  // A second call while holding adds no second HoldPause, which a single ReleasePause would have
  // to match. Without a manager the flag stays false, so a later call can still take the pause.
  if (holdingPause || !GameManager::instance) return;
  holdingPause = true;
  GameManager::instance->HoldPause();
}

void DesabledAnimator::ShopActivePopUp() {
  if (!JsonLoad::instance || !JsonLoad::instance->valores.valorCoinsEqualPriceSkin) return;
  if (UIManager::instance && UIManager::instance->goPopUpShop)
    UIManager::instance->goPopUpShop->setActive(true);
}

// Must run before ShopActivePopUp, which only shows the panel and fills nothing in.
void DesabledAnimator::ShopActivePreAnim() {
  if (!JsonLoad::instance || !JsonLoad::instance->valores.valorCoinsEqualPriceSkin) return;
  if (ShopSistem* shop = ShopSistem::instance.get()) shop->ValorsInSkinForWhatValor();
}

void DesabledAnimator::PositionMyScrollBar() {
  if (ShopSistem* shop = ShopSistem::instance.get()) shop->ActiveShopAjustScrollBar();
}

void DesabledAnimator::ActivePopUpNextLevel() {
  GameManager* game = GameManager::instance.get();
  if (!game || !game->soLogoHoofrun || !game->soLogoHoofrun->boolNextLevel) return;
  // Level 60 still gets the offer, level 61 does not. Without a loaded save record there is no
  // level to test, so nothing opens.
  if (!JsonLoad::instance || JsonLoad::instance->valores.actualLevel > 60) return;
  // The video is requested before the offer appears. The offer does not depend on the request: it
  // opens even with no ads instance.
  if (ADSMananger* ads = ADSMananger::instance.get()) ads->RequestRewardBasedVideo("StageSkip");
  if (UIManager* hud = UIManager::instance.get(); hud && hud->popUpWatchAdsNextLevel)
    hud->popUpWatchAdsNextLevel->setActive(true);
}

void DesabledAnimator::ButtonAdsAnimActivePlay() {
  if (buttonAdsAnimPlay) buttonAdsAnimPlay->play("ButtonAdsEndGameIdle");
}

}  // namespace barn
