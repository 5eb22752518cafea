/*
 * Drives a level's HUD: the opening cover, the settings switches, the win and death panels, the
 * revive countdown and the advert pop-ups. Switch states come from the save record, while the
 * countdown's length and the revive price come from the game manager. The countdown runs in
 * onUpdate behind several flags that other methods set, and the advert pop-up's close button is
 * timed in onFixedUpdate. Changes to the advert pop-ups and buttons go through a job queue, so
 * they take effect when the queue is drained and not at the call.
 */
#include "ui/UIManager.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "ads/MainThreadWorker.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

namespace {

// A null reference is skipped, so callers can pass widgets that a scene leaves unset.
void setActive(const Ref<SceneObject>& object, bool active) {
  if (SceneObject* o = object.get()) o->setActive(active);
}

void play(const Ref<Animator>& animator, std::string_view state) {
  if (Animator* a = animator.get()) a->play(state);
}

// Null when there is no save component. The pointer leads into that component's own record, so
// callers fetch it anew each time and do not keep it.
Valores* saveRecord() {
  JsonLoad* save = JsonLoad::instance.get();
  return save ? &save->valores : nullptr;
}

}  // namespace

// ShowPopupAdErrorMessage has two overloads, so its entry needs the cast to pick the one that
// takes only a bool; the one with a text is not registered.
void UIManager::reflect(TypeBuilder<UIManager>& t) {
  t.field("uiInGame", &UIManager::uiInGame)
      .field("txCoin", &UIManager::txCoin)
      .field("txLevel", &UIManager::txLevel)
      .field("markToggleAnim", &UIManager::markToggleAnim)
      .field("animShopButton", &UIManager::animShopButton)
      .field("goInicioDeGame", &UIManager::goInicioDeGame)
      .field("winHudArcade", &UIManager::winHudArcade)
      .field("tapWin", &UIManager::tapWin)
      .field("btAdDoubleCoins", &UIManager::btAdDoubleCoins)
      .field("anWinButtonAds", &UIManager::anWinButtonAds)
      .field("anWinButtonNext", &UIManager::anWinButtonNext)
      .field("anWinBackGround", &UIManager::anWinBackGround)
      .field("goNameYouCollected", &UIManager::goNameYouCollected)
      .field("goNameAtThisSubLevel", &UIManager::goNameAtThisSubLevel)
      .field("textTimeAfterWinActualCoins", &UIManager::textTimeAfterWinActualCoins)
      .field("textTimeAfterWinCoinsInLevel", &UIManager::textTimeAfterWinCoinsInLevel)
      .field("uiDeathHud", &UIManager::uiDeathHud)
      .field("deathStage1Reload", &UIManager::deathStage1Reload)
      .field("deathStage2_3Reload", &UIManager::deathStage2_3Reload)
      .field("btCoinsRevive", &UIManager::btCoinsRevive)
      .field("btAdRessurection", &UIManager::btAdRessurection)
      .field("anBtCoinsRevive", &UIManager::anBtCoinsRevive)
      .field("anBtAdsRevive", &UIManager::anBtAdsRevive)
      .field("anTxTime", &UIManager::anTxTime)
      .field("textDeathCoinsRevive", &UIManager::textDeathCoinsRevive)
      .field("txCoinAfterDeath", &UIManager::txCoinAfterDeath)
      .field("textTimeAfterDeath", &UIManager::textTimeAfterDeath)
      .field("popUpWatchAdsNextLevel", &UIManager::popUpWatchAdsNextLevel)
      .field("popUpThanks", &UIManager::popUpThanks)
      .field("popUpEndGame", &UIManager::popUpEndGame)
      .field("popUpEngGameFinal", &UIManager::popUpEngGameFinal)
      .field("popUpAdLoading", &UIManager::popUpAdLoading)
      .field("popUpAdLoadingButton", &UIManager::popUpAdLoadingButton)
      .field("timeToShowCloseButton", &UIManager::timeToShowCloseButton)
      .field("popUpAdErrorMessage", &UIManager::popUpAdErrorMessage)
      .field("goLoadScream", &UIManager::goLoadScream)
      .field("goSettings", &UIManager::goSettings)
      .field("goSfxEnabledOn", &UIManager::goSfxEnabledOn)
      .field("goSfxEnabledOff", &UIManager::goSfxEnabledOff)
      .field("goVibrationEnabledOn", &UIManager::goVibrationEnabledOn)
      .field("goVibrationEnabledOff", &UIManager::goVibrationEnabledOff)
      .field("goBaterryOn", &UIManager::goBaterryOn)
      .field("goBaterryOff", &UIManager::goBaterryOff)
      .field("spSocialMidiaModify", &UIManager::spSocialMidiaModify)
      .field("imSmFirstNetwork", &UIManager::imSmFirstNetwork)
      .field("imSmInstagran", &UIManager::imSmInstagran)
      .field("imSmTwitter", &UIManager::imSmTwitter)
      .field("imSmRateUs", &UIManager::imSmRateUs)
      .field("configLevelInputField", &UIManager::configLevelInputField)
      .field("txConfigLevelMessage", &UIManager::txConfigLevelMessage)
      .field("goShop", &UIManager::goShop)
      .field("shopMyCoins", &UIManager::shopMyCoins)
      .field("scrollMySkins", &UIManager::scrollMySkins)
      .field("btMoveScrollRight", &UIManager::btMoveScrollRight)
      .field("btMoveScrollLeft", &UIManager::btMoveScrollLeft)
      .field("animMyPopUpShop", &UIManager::animMyPopUpShop)
      .field("imCardBackGround", &UIManager::imCardBackGround)
      .field("imNameSkinPopUpShop", &UIManager::imNameSkinPopUpShop)
      .field("txNameSkinPopUpShop", &UIManager::txNameSkinPopUpShop)
      .field("imSpriteSkinPopUpShop", &UIManager::imSpriteSkinPopUpShop)
      .field("txPriceSkinPopUpShop", &UIManager::txPriceSkinPopUpShop)
      .field("txButtonShopNotification", &UIManager::txButtonShopNotification)
      .field("goPopUpShop", &UIManager::goPopUpShop)
      .field("goPopUpShopButtonBuy", &UIManager::goPopUpShopButtonBuy)
      .field("goPopUpShopButtonPlay", &UIManager::goPopUpShopButtonPlay)
      .field("goPopUpImageCoin", &UIManager::goPopUpImageCoin)
      .field("debugScreenEnabled", &UIManager::debugScreenEnabled)
      .field("debugScreenGameObject", &UIManager::debugScreenGameObject)
      .operation("DebugScreenAddMessage", &UIManager::DebugScreenAddMessage)
      .operation("ToggleSoundsEnabled", &UIManager::ToggleSoundsEnabled)
      .operation("SocialMediesEnabled", &UIManager::SocialMediesEnabled)
      .operation("AnimLevelHud", &UIManager::AnimLevelHud)
      .operation("WinActiveAnimButton", &UIManager::WinActiveAnimButton)
      .operation("WinHud", &UIManager::WinHud)
      .operation("DeathPlayerActiveAnimButtons", &UIManager::DeathPlayerActiveAnimButtons)
      .operation("InstaTimeActive", &UIManager::InstaTimeActive)
      .operation("PitchTime", &UIManager::PitchTime)
      .operation("SetActiveClockTime", &UIManager::SetActiveClockTime)
      .operation("SetActiveTime", &UIManager::SetActiveTime)
      .operation("TimeAfterChoseZero", &UIManager::TimeAfterChoseZero)
      .operation("DisableAdButtons", &UIManager::DisableAdButtons)
      .operation("ShowPopupAdLoading", &UIManager::ShowPopupAdLoading)
      .operation("ShowPopupAdErrorMessage",
                 static_cast<void (UIManager::*)(bool)>(&UIManager::ShowPopupAdErrorMessage))
      .operation("SetLoadingAdCancelButtonActive", &UIManager::SetLoadingAdCancelButtonActive)
      .operation("ConfigLevelMessage", &UIManager::ConfigLevelMessage)
      .operation("CloseAdFailedToLoadPopUp", &UIManager::CloseAdFailedToLoadPopUp)
      .operation("ValorScroolBarStart", &UIManager::ValorScroolBarStart);
}

// Rounds to whole seconds and pads to two digits, adding the sign after the padding: 9.5 gives
// "10", 4.4 gives "04", -3.2 gives "-03" and -0.4 gives "00".
std::string UIManager::FormatSeconds(float seconds) {
  double rounded = std::round(static_cast<double>(seconds));  // halves away from zero
  long long whole = static_cast<long long>(rounded);
  std::string digits = std::to_string(std::llabs(whole));
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return whole < 0 ? "-" + digits : digits;
}

// --- Lifecycle ---

void UIManager::onCreate() {
  claimInstance(instance, this);
  // The developer setting can only turn the overlay on, never off, and it has to be applied before
  // DebugScreenAwake hands the flag over.
  if (engine().settings().developer) debugScreenEnabled = true;
  DebugScreenAwake();
  // The animator has to be found before the play below, which does nothing while loadHudAnim is
  // null.
  if (SceneObject* load = goLoadScream.get()) loadHudAnim = load->getComponent<Animator>();
  play(loadHudAnim, "LoadDownBeginAnim");
  setActive(uiDeathHud, false);
  if (goSettings && !goSettings->activeInHierarchy()) goSettings->setActive(true);
  if (goShop && !goShop->activeInHierarchy()) goShop->setActive(true);
}

void UIManager::onStart() {
  ToggleSoundsEnabled();
  GameManager* game = GameManager::instance.get();
  if (game) {
    afterDeathChooseTime = game->AfterDeathChooseTime();
    // One copy counts down while this one stays whole, so that TimeAfterChoseZero can restore the
    // full time.
    fixedAfterDeathChooseTime = afterDeathChooseTime;
  }
  if (Text* text = textTimeAfterDeath.get()) text->SetText(FormatSeconds(afterDeathChooseTime));
  // The price shown is the same valorRevive that DeathPlayerActiveAnimButtons compares the purse
  // with.
  if (Text* price = textDeathCoinsRevive.get(); price && game)
    price->SetText(std::to_string(game->valorRevive));
  SocialMediesEnabled();
}

void UIManager::onUpdate() {
  DebugScreenUpdate();
  GameManager* game = GameManager::instance.get();
  bool skipOffered = popUpWatchAdsNextLevel && popUpWatchAdsNextLevel->activeInHierarchy();
  SoundManager* sound = SoundManager::instance.get();
  // Despite its name, desabledTime must be true for the time to run. When any of these conditions
  // fails the count is held at its present value, not reset, and it goes on from there once they
  // all hold again.
  bool counting = game && game->endGame && desabledTime && activeRessurectionClockTime && !skipOffered;
  if (counting) {
    afterDeathChooseTime -= engine().time().deltaTime;
    if (sound) sound->ClockTime(true);
    if (Text* text = textTimeAfterDeath.get()) text->SetText(FormatSeconds(afterDeathChooseTime));
  } else if (clockCounting_ && sound) {
    // Leaving the death panel by any of its buttons (paying, giving up, a video) or holding the
    // count stops the ticking too, not only the count running out.
    sound->ClockTime(false);
  }
  // Keeping this frame's state for the next one makes the stop above run once, on the first update
  // after the count ends, and not on every idle frame.
  clockCounting_ = counting;
  // This test does not depend on the count running: it holds on each update for as long as the
  // time is at or below zero. Clearing desabledTime keeps the next update from counting further
  // down.
  if (afterDeathChooseTime <= 0) {
    desabledTime = false;
    if (game) game->AfterDeathSelectX(0.4f);
    if (sound) sound->ClockTime(false);
  }
}

void UIManager::onFixedUpdate() {
  DebugScreenFixedUpdate();
  // ShowPopupAdLoading(true) arms this timer. With a fixed step of 0.02 s and
  // timeToShowCloseButton at 5, the close button appears after about 250 steps.
  if (!popUpAdLoadingTimerEnabled) return;
  popupAdLoadingCancelTimer += engine().time().fixedDeltaTime;
  if (popupAdLoadingCancelTimer >= timeToShowCloseButton) {
    // Disarmed here so that the button is shown once per opening and a later request to hide it is
    // not undone on the next step.
    popUpAdLoadingTimerEnabled = false;
    setActive(popUpAdLoadingButton, true);
  }
}

void UIManager::onDestroy() {
  debugScreen_.close();
}

// --- Debug overlay ---

void UIManager::DebugScreenAwake() {
  debugScreen_.awake(debugScreenEnabled, debugScreenGameObject.get());
}

void UIManager::DebugScreenUpdate() {
  debugScreen_.update(engine().time().fixedDeltaTime);
}

void UIManager::DebugScreenFixedUpdate() {
  debugScreen_.fixedUpdate(engine().time().fixedDeltaTime);
}

void UIManager::DebugScreenAddMessage(std::string message) {
  debugScreen_.addMessage(message);
}

void UIManager::DebugScreenAddSharedMessage(const std::string& message) {
  DebugScreen::addSharedMessage(message);
}

// --- Settings panel ---

void UIManager::ToggleSoundsEnabled() {
  const Valores* record = saveRecord();
  // Without a save record the switches stay as the scene has them.
  if (!record) return;
  // The two objects of a pair get opposite states: a false sfxActive hides goSfxEnabledOn and
  // shows goSfxEnabledOff.
  auto pair = [](const Ref<SceneObject>& on, const Ref<SceneObject>& off, bool value) {
    setActive(on, value);
    setActive(off, !value);
  };
  pair(goSfxEnabledOn, goSfxEnabledOff, record->sfxActive);
  pair(goVibrationEnabledOn, goVibrationEnabledOff, record->vibrationActive);
  // This pair follows the record's shadowActive, which has a different name from the widgets.
  pair(goBaterryOn, goBaterryOff, record->shadowActive);
}

void UIManager::SocialMediesEnabled() {
  const Valores* record = saveRecord();
  if (!record) return;
  // The order must match the slots of socialMidias: entry 0 belongs to imSmFirstNetwork and entry
  // 3 to imSmRateUs.
  const Ref<Image>* images[] = {&imSmFirstNetwork, &imSmInstagran, &imSmTwitter, &imSmRateUs};
  // Both bounds matter: a record with two entries touches the first two images only, and one with
  // six stops after the fourth. An entry that is false leaves its image's sprite alone.
  for (size_t slot = 0; slot < 4 && slot < record->socialMidias.size(); ++slot)
    if (record->socialMidias[slot])
      if (Image* image = images[slot]->get()) image->SetSprite(spSocialMidiaModify);
}

// --- In-game bar and win panel ---

void UIManager::AnimLevelHud(float time) {
  startSequence(AnimLevelHudAfter(time));
}

Sequence UIManager::AnimLevelHudAfter(float time) {
  // The sub-stage is read after the wait, so the state played fits the sub-stage at that moment
  // and not the one at the call.
  co_await wait(time);
  GameManager* game = GameManager::instance.get();
  if (!game) co_return;
  int subStage = game->intSubFases;
  // Sub-stage 2 plays "BGToggleSubFasesIdle2"; a number outside 1 to 3 plays nothing.
  if (subStage >= 1 && subStage <= 3) play(markToggleAnim, "BGToggleSubFasesIdle" + std::to_string(subStage));
}

// True only starts the advert button's idle animation 1.5 s later. False blocks the coin doubling
// button at once and animates the next button instead; a later true does not make the blocked
// button interactable again.
void UIManager::WinActiveAnimButton(bool active) {
  if (active) {
    startSequence(WinButtonAdsIdleAfter(1.5f));
    return;
  }
  if (Button* button = btAdDoubleCoins.get()) button->interactable = false;
  play(anWinButtonAds, "ButtonCoinsE_AdsBlock");
  play(anWinButtonNext, "ButtonCoinIdleEndGame");
}

Sequence UIManager::WinButtonAdsIdleAfter(float time) {
  co_await wait(time);
  play(anWinButtonAds, "ButtonAdsEndGameIdle");
}

void UIManager::WinHud() {
  setActive(winHudArcade, true);
  setActive(tapWin, true);
  // Only tapWin goes away after the 2 s; winHudArcade stays up.
  startSequence(HideTapWinAfter(2.0f));
}

Sequence UIManager::HideTapWinAfter(float time) {
  co_await wait(time);
  setActive(tapWin, false);
}

// --- Death panel and countdown ---

void UIManager::DeathPlayerActiveAnimButtons() {
  const Valores* record = saveRecord();
  GameManager* game = GameManager::instance.get();
  // A missing record counts as an empty purse and a missing game manager as a price of 0, so with
  // neither of them 0 < 0 is false and the button is left usable.
  int purse = record ? record->actualCoins : 0;
  int price = game ? game->valorRevive : 0;
  // The comparison is strict: 100 coins meet a price of 100, while 99 block the button.
  if (purse < price) {
    if (Button* button = btCoinsRevive.get()) {
      button->interactable = false;
      // The animator on the button's own object is switched off too, so it does not keep animating
      // a button that cannot be used.
      if (Animator* own = button->object().getComponent<Animator>()) own->setEnabled(false);
    }
  } else {
    play(anBtCoinsRevive, "ButtonCoinIdleEndGame");
  }
  play(anBtAdsRevive, "ButtonAdsEndGameIdle");
}

// Sets only one of the conditions onUpdate checks, so the count does not start until the others
// hold as well. The clock sound is left to onUpdate.
void UIManager::InstaTimeActive() {
  activeRessurectionClockTime = true;
  play(anTxTime, "TextTimeEndAnim");
}

// Raises the clock's pitch as the remaining time shrinks: 7.5 s gives 1.1, 5.5 s gives 1.3 and 2 s
// gives 1.7. Upper bounds are inclusive, so exactly 7 s gives 1.2.
void UIManager::PitchTime() {
  float t = afterDeathChooseTime;
  float pitch = 0;
  if (t <= 2)
    pitch = 1.7f;
  else if (t > 2 && t <= 3)
    pitch = 1.5f;
  else if (t > 4 && t <= 5)
    pitch = 1.4f;
  else if (t > 5 && t <= 6)
    pitch = 1.3f;
  else if (t > 6 && t <= 7)
    pitch = 1.2f;
  else if (t > 7 && t <= 8)
    pitch = 1.1f;
  else
    return;  // above 8 and through the fourth second the clock keeps its pitch
  // Reached only with a pitch chosen above, since the last branch returns; the 0 it starts with is
  // never sent to the sound manager.
  clockTimePitch = pitch;
  if (SoundManager* sound = SoundManager::instance.get()) sound->PitchClockTime(pitch);
}

// Changes the countdown's flag and the clock sound together, where InstaTimeActive changes the
// flag alone.
void UIManager::SetActiveClockTime(bool value) {
  activeRessurectionClockTime = value;
  if (SoundManager* sound = SoundManager::instance.get()) {
    sound->SetClockTimeActive(value);
    sound->ClockTime(value);
  }
}

// True lets the countdown run and false holds it, the reverse of what the parameter's name
// suggests.
void UIManager::SetActiveTime(bool desabled) {
  desabledTime = desabled;
}

void UIManager::TimeAfterChoseZero() {
  // Only the time is restored. The flags keep their values, so a count that had run out does not
  // restart until desabledTime is set to true again.
  afterDeathChooseTime = fixedAfterDeathChooseTime;
}

// --- Queued pop-up operations ---

void UIManager::queue(std::function<void()> work) {
  // The job holds a weak reference: if the HUD's scene goes before the drain, the job does nothing.
  bool queued = MainThreadWorker::AddSharedJob([self = self_, work = std::move(work)] {
    // The jobs capture a plain this, so the check has to come before the work touches any member.
    if (self) work();
  });
  if (!queued)
    log().warning("UIManager: no main-thread job queue in the scene; the pop-up change is dropped");
}

void UIManager::DisableAdButtons() {
  // The buttons are looked up when the job runs, so a reference that has become null by then is
  // skipped.
  queue([this] {
    if (Button* b = btAdDoubleCoins.get()) b->interactable = false;
    if (Button* b = btAdRessurection.get()) b->interactable = false;
  });
}

void UIManager::ShowPopupAdLoading(bool value) {
  queue([this, value] {
    if (value) {
      // Zeroing the timer and hiding the button before arming gives each opening the full wait,
      // even if an earlier one ended halfway.
      popupAdLoadingCancelTimer = 0;
      setActive(popUpAdLoadingButton, false);
      popUpAdLoadingTimerEnabled = true;
      setActive(popUpAdLoading, true);
    } else {
      setActive(popUpAdLoading, false);
      setActive(popUpAdLoadingButton, false);
      // Left armed, the timer would have onFixedUpdate show the close button again after the
      // pop-up is gone.
      popUpAdLoadingTimerEnabled = false;
      popupAdLoadingCancelTimer = 0;
    }
  });
}

void UIManager::ShowPopupAdErrorMessage(bool value) {
  // This overload leaves the label alone, so the pop-up shows whatever text it last held.
  queue([this, value] { setActive(popUpAdErrorMessage, value); });
}

void UIManager::ShowPopupAdErrorMessage(bool value, std::string messageText) {
  queue([this, value, messageText = std::move(messageText)] {
    if (SceneObject* popUp = popUpAdErrorMessage.get()) {
      // The label is found by position, not by name: the third child of the pop-up's second child.
      // Reordering those children in the scene makes the lookup miss it or pick another text.
      SceneObject* box = popUp->child(1);
      SceneObject* label = box ? box->child(2) : nullptr;
      if (Text* text = label ? label->getComponent<Text>() : nullptr)
        text->SetText(messageText);
      else
        log().warningf("UIManager: the error pop-up '{}' has no message label at child 2 of child 1",
                       popUp->path());
      // Runs whether or not the label was found, so a missing label costs the message but not the
      // pop-up.
      popUp->setActive(value);
    }
  });
}

void UIManager::SetLoadingAdCancelButtonActive(bool value) {
  // Only the button changes: a timer that is still armed keeps running and can show the button
  // later.
  queue([this, value] { setActive(popUpAdLoadingButton, value); });
}

void UIManager::ConfigLevelMessage(std::string message) {
  Text* label = txConfigLevelMessage.get();
  if (!label) return;
  // An empty message hides the label. The test has to come before the move below, which leaves the
  // content of message unspecified.
  label->object().setActive(!message.empty());
  label->text = std::move(message);
}

void UIManager::CloseAdFailedToLoadPopUp() {
  GameManager* game = GameManager::instance.get();
  // For a dead player the count goes on from the time that was left, not from the full time. Both
  // flags are set because either one being false would hold it.
  if (game && game->GetPlayerIsDead()) {
    desabledTime = true;
    SetActiveClockTime(true);
  }
}

// The value is passed on as given, with no range check here.
void UIManager::ValorScroolBarStart(float valor) {
  if (Scrollbar* bar = scrollMySkins.get()) bar->SetValue(valor);
}

}  // namespace barn
