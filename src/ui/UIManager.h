#pragma once

#include <functional>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "ui/DebugScreen.h"

namespace barn {

// The level's HUD: owns the references to the in-game bar, the settings, shop, win and death
// panels, the loading screen and the advertising pop-ups. The level manager, the player, the
// shop and the ads reach the interface through UIManager::instance and these fields.
//
// Its own behaviour: the death countdown (every frame while the death panel is open), the win
// panel's button animations, the queued pop-up operations (safe from any thread: they hand
// their work to the main-thread job queue) and the settings indicators from the save record.
class UIManager : public Component {
 public:
  static inline Ref<UIManager> instance;

  // In-game bar.
  Ref<SceneObject> uiInGame;
  Ref<Text> txCoin;
  Ref<Text> txLevel;
  Ref<Animator> markToggleAnim;
  Ref<Animator> animShopButton;
  Ref<SceneObject> goInicioDeGame;

  // Win panel.
  Ref<SceneObject> winHudArcade;
  Ref<SceneObject> tapWin;
  Ref<Button> btAdDoubleCoins;
  Ref<Animator> anWinButtonAds;
  Ref<Animator> anWinButtonNext;
  Ref<Animator> anWinBackGround;
  Ref<SceneObject> goNameYouCollected;
  Ref<SceneObject> goNameAtThisSubLevel;
  Ref<Text> textTimeAfterWinActualCoins;
  Ref<Text> textTimeAfterWinCoinsInLevel;

  // Death panel and revive countdown.
  Ref<SceneObject> uiDeathHud;
  Ref<SceneObject> deathStage1Reload;
  Ref<SceneObject> deathStage2_3Reload;
  Ref<Button> btCoinsRevive;
  Ref<Button> btAdRessurection;
  Ref<Animator> anBtCoinsRevive;
  Ref<Animator> anBtAdsRevive;
  Ref<Animator> anTxTime;
  Ref<Text> textDeathCoinsRevive;
  Ref<Text> txCoinAfterDeath;
  Ref<Text> textTimeAfterDeath;
  float afterDeathChooseTime = 0;            // seconds left
  float fixedAfterDeathChooseTime = 0;       // the countdown's full length
  bool desabledTime = true;                  // the countdown may run
  bool activeRessurectionClockTime = false;  // started by the death panel's animation

  // Pop-ups.
  Ref<SceneObject> popUpWatchAdsNextLevel;
  Ref<SceneObject> popUpThanks;
  Ref<SceneObject> popUpEndGame;
  Ref<SceneObject> popUpEngGameFinal;
  Ref<SceneObject> popUpAdLoading;
  Ref<SceneObject> popUpAdLoadingButton;
  float timeToShowCloseButton = 0;
  bool popUpAdLoadingTimerEnabled = false;
  float popupAdLoadingCancelTimer = 0;
  Ref<SceneObject> popUpAdErrorMessage;  // message label: child 2 of child 1

  // Loading screen.
  Ref<SceneObject> goLoadScream;
  Ref<Animator> loadHudAnim;  // taken from goLoadScream on creation

  // Settings panel.
  Ref<SceneObject> goSettings;
  Ref<SceneObject> goSfxEnabledOn;
  Ref<SceneObject> goSfxEnabledOff;
  Ref<SceneObject> goVibrationEnabledOn;
  Ref<SceneObject> goVibrationEnabledOff;
  Ref<SceneObject> goBaterryOn;
  Ref<SceneObject> goBaterryOff;
  Texture* spSocialMidiaModify = nullptr;
  Ref<Image> imSmFirstNetwork;
  Ref<Image> imSmInstagran;
  Ref<Image> imSmTwitter;
  Ref<Image> imSmRateUs;
  Ref<InputField> configLevelInputField;
  Ref<Text> txConfigLevelMessage;  // under the level field: why a typed level did not open

  // Shop panel (driven by the shop).
  Ref<SceneObject> goShop;
  Ref<Text> shopMyCoins;
  Ref<Scrollbar> scrollMySkins;
  Ref<Button> btMoveScrollRight;
  Ref<Button> btMoveScrollLeft;
  Ref<Animator> animMyPopUpShop;
  Ref<Image> imCardBackGround;
  Ref<Image> imNameSkinPopUpShop;
  Ref<Text> txNameSkinPopUpShop;  // the presented skin's name
  Ref<Image> imSpriteSkinPopUpShop;
  Ref<Text> txPriceSkinPopUpShop;
  Ref<Text> txButtonShopNotification;
  Ref<SceneObject> goPopUpShop;
  Ref<SceneObject> goPopUpShopButtonBuy;
  Ref<SceneObject> goPopUpShopButtonPlay;
  Ref<SceneObject> goPopUpImageCoin;

  // The ticking clock's pitch as last set by PitchTime (1 until a band sets it).
  float clockTimePitch = 1.0f;

  // Debug overlay (developer runs switch it on too).
  bool debugScreenEnabled = false;
  Ref<SceneObject> debugScreenGameObject;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onDestroy() override;

  // Debug overlay: built on creation, its label every frame, its clock every physics step.
  void DebugScreenAwake();
  void DebugScreenUpdate();
  void DebugScreenFixedUpdate();
  // Adds a message to this HUD's overlay (or the log when the overlay is off).
  void DebugScreenAddMessage(std::string message);
  // The same for any thread: reaches the live HUD's overlay without touching the HUD itself.
  static void DebugScreenAddSharedMessage(const std::string& message);
  const DebugScreen& debugScreen() const { return debugScreen_; }
  float debugTimer() const { return debugScreen_.timer(); }
  std::vector<DebugMessage> debugMessages() const { return debugScreen_.messages(); }

  // Settings indicators and social-network buttons from the save record.
  void ToggleSoundsEnabled();
  void SocialMediesEnabled();

  // After `time` seconds plays the sub-stage marker's idle state of the current sub-stage (1-3).
  void AnimLevelHud(float time);
  void WinActiveAnimButton(bool activeOne);
  void WinHud();

  // Death panel hooks (called by its opening animation) and the countdown.
  void DeathPlayerActiveAnimButtons();
  void InstaTimeActive();
  void PitchTime();
  void SetActiveClockTime(bool value);
  void SetActiveTime(bool desabled);
  void TimeAfterChoseZero();

  // Queued: safe from any thread; the work runs at the job queue's next drain.
  void DisableAdButtons();
  void ShowPopupAdLoading(bool value);
  void ShowPopupAdErrorMessage(bool value);
  void ShowPopupAdErrorMessage(bool value, std::string messageText);
  void SetLoadingAdCancelButtonActive(bool value);

  // Shows `message` under the level input field; an empty message hides the label.
  void ConfigLevelMessage(std::string message);

  void CloseAdFailedToLoadPopUp();
  void ValorScroolBarStart(float valor);
  Animator* MarkFasesToggle() const { return markToggleAnim.get(); }

  // The countdown's text: at least two digits, rounded half away from zero ("00").
  static std::string FormatSeconds(float seconds);

  static void reflect(TypeBuilder<UIManager>& t);

 private:
  Sequence AnimLevelHudAfter(float time);
  Sequence WinButtonAdsIdleAfter(float time);
  Sequence HideTapWinAfter(float time);
  // Hands `work` to the main-thread job queue (dropped when there is none).
  void queue(std::function<void()> work);
  // Copied into queued jobs (possibly on another thread), so that a job outliving the HUD does nothing.
  Ref<UIManager> self_{this};
  bool clockCounting_ = false;  // the countdown ran in the last frame (its clock is ticking)
  DebugScreen debugScreen_;
};

}  // namespace barn
