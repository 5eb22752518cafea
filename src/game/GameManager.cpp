/*
 * Runs a level from start to exit: derives the scene names, applies the saved settings, counts
 * coins and painted mud, and handles pause, win, death and the move to another scene. onStart
 * prepares the level; painting then feeds SquareMudInLevel, which ends in WinGame. A delayed scene
 * change usually goes through StartNextScene, a sequence that waits before it loads. Purse,
 * progress and settings live in the save record behind record(); HUD, sound, ads and device may
 * each be absent and are tested before use.
 */
#include "game/GameManager.h"

#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "ads/ADSMananger.h"
#include "ads/AppOpenReport.h"
#include "audio/SoundManager.h"
#include "mechanics/TimeCompeticao.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/device/Device.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "player/PlayerControl.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

// A level's scene name is this prefix, the level number and a sub-stage letter, as in
// "FasesOficiais - 3B". LoadStringsPlay also uses the prefix to tell numbered levels from other
// scenes.
const std::string kScenePrefix = "FasesOficiais - ";

// The app-open report's completion, made once and passed at every report.
const AnalyticsClient::Completion& appOpenCompletion() {
  static const AnalyticsClient::Completion completion = makeAppOpenCompletion();
  return completion;
}

// Null while no JsonLoad is live, so callers test the result. The pointer leads into the live
// instance: a write through it changes the shared record itself, and SaveDados is a separate step.
Valores* record() {
  return JsonLoad::instance ? &JsonLoad::instance->valores : nullptr;
}

void setLabel(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

// ReloadScene has two overloads, and a bare member pointer to it would be ambiguous, so each
// registration casts to the signature it means.
void GameManager::reflect(TypeBuilder<GameManager>& type) {
  type.field("setValorVibration", &GameManager::setValorVibration)
      .field("lastLevel", &GameManager::lastLevel)
      .field("lastLevelGame", &GameManager::lastLevelGame)
      .field("levelLabel", &GameManager::levelLabel)
      .field("intSubFases", &GameManager::intSubFases)
      .field("actualLevel", &GameManager::actualLevel)
      .field("verificationActiveCoin", &GameManager::verificationActiveCoin)
      .field("afterDeathChooseTime", &GameManager::afterDeathChooseTime)
      .field("valorReviveB", &GameManager::valorReviveB)
      .field("valorReviveC", &GameManager::valorReviveC)
      .field("soLogoHoofrun", &GameManager::soLogoHoofrun)
      .field("modeGame", &GameManager::modeGame)
      .field("objectsActive", &GameManager::objectsActive)
      .field("disableCoinsAfterCollection", &GameManager::disableCoinsAfterCollection)
      .operation("PauseGame", &GameManager::PauseGame)
      .operation("PauseTimeCompetition", &GameManager::PauseTimeCompetition)
      .operation("SetPlayerIsDead", &GameManager::SetPlayerIsDead)
      .operation("GetPlayerIsDead", &GameManager::GetPlayerIsDead)
      .operation("ActualSceneInGame", &GameManager::ActualSceneInGame)
      .operation("CoinAwakeModifyInLevels", &GameManager::CoinAwakeModifyInLevels)
      .operation("ReloadScene", static_cast<void (GameManager::*)()>(&GameManager::ReloadScene))
      .operation("ReloadScene", static_cast<void (GameManager::*)(float)>(&GameManager::ReloadScene))
      .operation("NextScene", &GameManager::NextScene)
      .operation("ReturnFirstLevel", &GameManager::ReturnFirstLevel)
      .operation("NextFinalScene", &GameManager::NextFinalScene)
      .operation("GoSceneConfig", &GameManager::GoSceneConfig)
      .operation("MenuScene", &GameManager::MenuScene)
      .operation("LoadScene", &GameManager::LoadScene)
      .operation("CloseLastLevel", &GameManager::CloseLastLevel)
      .operation("LogMyActualLevelEvent", &GameManager::LogMyActualLevelEvent)
      .operation("WinGame", &GameManager::WinGame)
      .operation("CoinsAdd", &GameManager::CoinsAdd)
      .operation("NumberOfCoinsUI", &GameManager::NumberOfCoinsUI)
      .operation("FinalStarsCoins", &GameManager::FinalStarsCoins)
      .operation("DoubleCoins", &GameManager::DoubleCoins)
      .operation("WinDoubleCoins", &GameManager::WinDoubleCoins)
      .operation("AfterWinDouble", &GameManager::AfterWinDouble)
      .operation("GetLastSquadWinGame", &GameManager::GetLastSquadWinGame)
      .operation("BoolResetSoLogoHoofrun", &GameManager::BoolResetSoLogoHoofrun)
      .operation("AfterDeathSelectPay", &GameManager::AfterDeathSelectPay)
      .operation("AfterDeathSelectContinue", &GameManager::AfterDeathSelectContinue)
      .operation("AfterDeathSelectX", &GameManager::AfterDeathSelectX)
      .operation("DeathPlayerReloadScenenow", &GameManager::DeathPlayerReloadScenenow)
      .operation("ReloadChoseSkin", &GameManager::ReloadChoseSkin)
      .operation("UiDeathPlayer", &GameManager::UiDeathPlayer)
      .operation("AfterDeathChooseTime", &GameManager::AfterDeathChooseTime)
      .operation("StartVibrationValor", &GameManager::StartVibrationValor)
      .operation("StartBaterry", &GameManager::StartBaterry)
      .operation("ConfigVibration", &GameManager::ConfigVibration)
      .operation("ConfigBaterry", &GameManager::ConfigBaterry)
      .operation("ActiveHard", &GameManager::ActiveHard)
      .operation("CoinsInSocialMedia", &GameManager::CoinsInSocialMedia)
      .operation("RateUs", &GameManager::RateUs)
      .operation("PayRevive", &GameManager::PayRevive)
      .operation("ClockTime", &GameManager::ClockTime)
      .operation("SfxActive", &GameManager::SfxActive)
      .operation("ButtonPress", &GameManager::ButtonPress)
      .operation("OtherAudioClipPressButton", &GameManager::OtherAudioClipPressButton)
      .operation("VolOtherAudioClipPressButton", &GameManager::VolOtherAudioClipPressButton)
      .operation("PitchOtherAudioClipPressButton", &GameManager::PitchOtherAudioClipPressButton)
      .operation("DownVolMusic", &GameManager::DownVolMusic);
}

// --- Start of a level ---

void GameManager::onCreate() {
  claimInstance(instance, this);
  // Both objects are found by name. If one is absent its reference stays unset, and the methods
  // that use myPlayer or lightInGame test for that.
  if (SceneObject* player = engine().find("Player")) myPlayer = player->getComponent<PlayerControl>();
  if (SceneObject* light = engine().find("Directional Light")) lightInGame = light->getComponent<Light>();
  CoinAwakeModifyInLevels();
}

// Sets the price that AfterDeathSelectPay charges: nothing in the first sub-stage, valorReviveB in
// the second, valorReviveC in the third. Another sub-stage number leaves valorRevive as it was.
void GameManager::CoinAwakeModifyInLevels() {
  switch (intSubFases) {
    case 1:
      valorRevive = 0;
      break;
    case 2:
      valorRevive = valorReviveB;
      break;
    case 3:
      valorRevive = valorReviveC;
      break;
    default:
      break;
  }
}

void GameManager::onStart() {
  NumberOfCoinsUI();
  if (SceneObject* particles = engine().find("PS_Win")) {
    // The reference is kept while the object is switched off here, so WinGame can turn it on
    // without another search.
    winGameParticles = particles;
    particles->setActive(false);
  }
  if (UIManager* hud = UIManager::instance.get()) {
    // The sub-stage number is part of the animation's name: sub-stage 2 plays
    // "BGToggleSubFasesIdle2". The label below falls back to the number, such as "Level 7", only
    // when levelLabel is empty.
    if (hud->markToggleAnim) hud->markToggleAnim->play(fmt::format("BGToggleSubFasesIdle{}", intSubFases));
    setLabel(hud->txLevel, levelLabel.empty() ? fmt::format("Level {}", actualLevel) : levelLabel);
  }
  StartVibrationValor();
  StartBaterry();
  LoadStringsPlay();
  dead = false;
  // The sound manager outlives scene loads, so music that WinGame lowered in the previous scene is
  // brought back to full here.
  DownVolMusic(false);
  ActiveHardObjects();
  // The menu reports the app open as it starts; a run that opens a level directly (--scene, or a
  // menu that did not run) reports it from its first level scene, the client not being initialised
  // before that.
  AnalyticsClient* analytics = engine().system<AnalyticsClient>();
  if (analytics && !analytics->isInitialized()) appOpenStep(engine(), appOpenCompletion());
}

void GameManager::onApplicationPause(bool paused) {
  // Runs on the return to the foreground only; going into the background reports nothing.
  if (!paused) appOpenStep(engine(), appOpenCompletion());
}

void GameManager::StartVibrationValor() {
  // Without a save record vibration counts as off, giving a length of 0.
  Valores* valores = record();
  valorVibration = valores && valores->vibrationActive ? setValorVibration : 0;
}

// Ties the frame rate to the shadow setting: shadows on gives soft shadows and a target of 60,
// shadows off gives none and 40. A missing record counts as off. The frame rate is set even when
// the scene has no light.
void GameManager::StartBaterry() {
  Valores* valores = record();
  bool shadows = valores && valores->shadowActive;
  if (lightInGame) lightInGame->shadows = shadows ? ShadowMode::Soft : ShadowMode::None;
  engine().time().targetFrameRate = shadows ? 60 : 40;
}

// Builds the three scene names the other methods load. For level 3, sub-stage 2: reloadFase ends
// in "3A", actualScene in "3B" and nextScene in "3C"; in sub-stage 3 nextScene moves on to "4A".
// reloadFase is the restart from the level's first sub-stage, actualScene the retry of the current
// one. A sub-stage outside 1 to 3 sets reloadFase alone.
void GameManager::LoadStringsPlay() {
  std::string level = kScenePrefix + std::to_string(actualLevel);
  reloadFase = level + "A";
  switch (intSubFases) {
    case 1:
      actualScene = level + "A";
      nextScene = level + "B";
      break;
    case 2:
      actualScene = level + "B";
      nextScene = level + "C";
      break;
    case 3:
      actualScene = level + "C";
      nextScene = kScenePrefix + std::to_string(actualLevel + 1) + "A";
      break;
    default:
      break;
  }
  // The tutorial and challenge scenes are played outside the numbered levels: a restart or a
  // death there plays the same scene again, not a numbered level.
  const std::string& playing = engine().activeScene().name();
  // rfind with position 0 tests only the start of the name, so this asks whether the prefix is
  // missing. The name must also be in the build list, or the numbered names stay. nextScene is not
  // changed here.
  if (!playing.empty() && playing.rfind(kScenePrefix, 0) != 0 && engine().isInBuildList(playing))
    actualScene = reloadFase = playing;
}

void GameManager::ActiveHardObjects() {
  if (objectsActive.empty()) return;
  log().info("Entrou no if");
  // No record counts as difficulty 0, which hides the listed objects; 1 shows them, and another
  // value leaves them as the scene set them. Empty entries are skipped.
  Valores* valores = record();
  int32_t difficulty = valores ? valores->dificuty : 0;
  for (auto& object : objectsActive) {
    if (difficulty == 0) {
      if (object) object->setActive(false);
      log().info("Entrou no for 0 ");
    } else if (difficulty == 1) {
      if (object) object->setActive(true);
      log().info("Entrou no switch");
    }
  }
}

void GameManager::onUpdate() {
  // In developer mode F7 clears the claimed flags, so CoinsInSocialMedia pays its rewards again.
  if (engine().settings().developer && engine().input().keyDown("F7")) {
    if (Valores* valores = record())
      for (size_t i = 0; i < valores->socialMidias.size(); ++i) valores->socialMidias[i] = false;
    log().info("Zerou");
  }
}

// --- Pause and scene changes ---

void GameManager::PauseGame(bool pause) {
  // The flag changes even after the level has ended; only the push to the player below is held
  // back.
  pauseGame = pause;
  // An ended level stays as it ended: resuming pushes neither a dead nor a winning animal.
  if (!pause && endGame) return;
  if (myPlayer) myPlayer->SetSpeedInPause(pause);
}

void GameManager::PauseTimeCompetition() {
  if (TimeCompeticao* clock = TimeCompeticao::instance.get()) clock->activeTime = false;
}

// Holds are counted so that several overlapping callers can each ask for a pause. Each HoldPause
// needs its own ReleasePause, and only the first hold and the last release act.
void GameManager::HoldPause() {
  if (pauseHolds++ > 0) return;
  // Remembers whether this hold caused the pause. If the game was already paused, the last release
  // leaves it paused.
  resumeWhenReleased = !pauseGame;
  if (resumeWhenReleased) PauseGame(true);
}

void GameManager::ReleasePause() {
  // A release without a hold is ignored, which keeps the count from dropping below 0. With two
  // holds, the first release lowers the count to 1 and returns; the second reaches 0 and goes on.
  if (pauseHolds == 0 || --pauseHolds > 0) return;
  // If something else resumed the game during the hold, pauseGame is already false and no second
  // resume is sent.
  if (resumeWhenReleased && pauseGame) PauseGame(false);
  resumeWhenReleased = false;
}

// No method here hides the screen again, so it belongs only ahead of a scene change. NextScene,
// ReturnFirstLevel, NextFinalScene and GoSceneConfig make sure the scene exists before they show
// it.
void GameManager::ShowLoadingScreen() {
  UIManager* hud = UIManager::instance.get();
  if (!hud) return;
  if (hud->goLoadScream) hud->goLoadScream->setActive(true);
  if (hud->loadHudAnim) hud->loadHudAnim->play("LoadAuto");
}

void GameManager::StartNextScene(float time, std::string scene) {
  startSequence(StartNextSceneSequence(time, std::move(scene)));
}

// The scene name is taken by value on purpose: the coroutine outlives the call that started it,
// and a reference could dangle by the time the wait ends.
Sequence GameManager::StartNextSceneSequence(float time, std::string scene) {
  if (ADSMananger* ads = ADSMananger::instance.get()) ads->RenewAds();
  co_await wait(time);
  engine().loadScene(scene);
}

void GameManager::ReloadScene() {
  engine().loadScene(actualScene);
}

void GameManager::ReloadScene(float time) {
  // Once DeathPlayerReloadSceneNow has begun its own reload, a second timed one is not started.
  if (deathReloadSceneClick) return;
  StartNextScene(time, actualScene);
}

void GameManager::NextScene() {
  if (!lastLevel) {
    // Checked before the loading screen covers the level: the win panel stays usable.
    if (!canOpen(nextScene)) return;
    ShowLoadingScreen();
  }
  // On the last level no loading screen was shown, and this call opens the closing pop-up instead
  // of loading.
  NextSceneEnum(0.4f);
}

// Loads nextScene after the given time, except on the last level, where the time is unused and a
// pop-up opens: popUpEngGameFinal if lastLevelGame is set, otherwise popUpEndGame.
void GameManager::NextSceneEnum(float time) {
  if (!lastLevel) {
    StartNextScene(time, nextScene);
    return;
  }
  if (UIManager* hud = UIManager::instance.get()) {
    Ref<SceneObject>& popUp = lastLevelGame ? hud->popUpEngGameFinal : hud->popUpEndGame;
    if (popUp) popUp->setActive(true);
  }
  log().info("UimanagerLastFase");
}

// Answers false and logs an error for a scene outside the build list, so callers can simply
// return.
bool GameManager::canOpen(const std::string& scene) const {
  if (engine().isInBuildList(scene)) return true;
  log().errorf("Scene '{}' cannot be loaded: it is not in the build list", scene);
  return false;
}

// Opens whichever scene it is given, not only a first level; WinGame sends the final scene through
// here too.
void GameManager::ReturnFirstLevel(std::string nameLevel) {
  // Checked before the loading screen covers the level, so that the player is never left behind it.
  if (!canOpen(nameLevel)) return;
  ShowLoadingScreen();
  StartNextScene(0.8f, std::move(nameLevel));
}

void GameManager::NextFinalScene() {
  if (!canOpen("Final Scene")) return;
  ShowLoadingScreen();
  StartNextScene(1.0f, "Final Scene");
}

// Returns the full scene name, or an empty string if nothing matches. "2B" matches directly; "2"
// does not name a scene itself, so it is read as a number and becomes "2A".
std::string GameManager::TypedLevelScene(const std::string& typed) const {
  // A typed name only ever selects a scene of the build list: a sub-stage ("2B"), or a level
  // number, which opens the level's first sub-stage.
  if (std::string scene = kScenePrefix + typed; engine().isInBuildList(scene)) return scene;
  int level = 0;
  const char* end = typed.data() + typed.size();
  auto [stop, error] = std::from_chars(typed.data(), end, level);
  // The whole text must be a number: "2x" stops before the end and is refused, and so is a number
  // too large for int.
  if (error != std::errc() || stop != end) return {};
  std::string scene = kScenePrefix + std::to_string(level) + "A";
  return engine().isInBuildList(scene) ? scene : std::string();
}

void GameManager::GoSceneConfig() {
  UIManager* hud = UIManager::instance.get();
  if (!hud || !hud->configLevelInputField || hud->configLevelInputField->text.empty()) return;
  const std::string typed = hud->configLevelInputField->text;
  std::string scene = TypedLevelScene(typed);
  // On failure the typed text gets a message and the level stays usable; the loading screen goes
  // up only once a scene has been found.
  if (scene.empty()) {
    log().warningf("There is no level '{}'", typed);
    hud->ConfigLevelMessage("Fase " + typed + " não existe");
    return;
  }
  hud->ConfigLevelMessage("");
  ShowLoadingScreen();
  StartNextScene(1.0f, scene);
}

void GameManager::MenuScene() {
  engine().loadScene("Menu");
}

void GameManager::LoadScene(std::string nameScene) {
  engine().loadScene(nameScene);
}

void GameManager::LogMyActualLevelEvent(int32_t level) {
  logMyActualLevel(engine(), level);
}

void GameManager::CloseLastLevel() {
  startSequence(CloseLastLevelSequence());
}

// Waits two seconds, then lets the device layer quit if there is one, and otherwise asks the
// engine itself to stop.
Sequence GameManager::CloseLastLevelSequence() {
  co_await wait(2.0f);
  if (Device* device = engine().system<Device>())
    device->quit();
  else
    engine().requestQuit();
}

// --- Win, coins and stars ---

void GameManager::WinGame() {
  // Set before anything else, so a later PauseGame(false) no longer pushes the player back into
  // motion.
  endGame = true;
  if (myPlayer) myPlayer->WinAnimationPlay();
  if (winGameParticles) winGameParticles->setActive(true);
  if (SoundManager* sound = SoundManager::instance.get()) {
    sound->WinAudio(1.0f);
    sound->WinVolDownMusic();
  }
  UIManager* hud = UIManager::instance.get();
  if (hud) {
    hud->desabledTime = false;
    hud->WinActiveAnimButton(true);
  }
  // Clears the stored logo state after the third sub-stage, in whichever mode the level runs.
  EndGameCoinsSo();
  // The win panel, its coin labels and the progress to the next level belong to arcade mode alone;
  // the ad handling further down runs in every mode.
  if (modeGame == ModeGame::arcade) {
    // Without the final scene in the game the win panel shows instead (its next control then
    // opens the final pop-up), rather than a loading screen that would never lift.
    if (lastLevelGame && canOpen("Final Scene"))
      ReturnFirstLevel("Final Scene");
    else if (hud)
      hud->WinHud();
    if (hud) {
      if (hud->markToggleAnim) hud->markToggleAnim->play(fmt::format("BGToggleSubFaseEnd{}", intSubFases));
      Valores* valores = record();
      setLabel(hud->textTimeAfterWinActualCoins, std::to_string(valores ? valores->actualCoins : 0));
      setLabel(hud->textTimeAfterWinCoinsInLevel,
               std::to_string(disableCoinsAfterCollection ? allCoinsInLevel : actualCoinsInLevel));
    }
    // Last in this block, and effective only in the third sub-stage: it is where finishing a level
    // reaches the save record.
    AddLevelIntSubFase3();
  }
  ADSMananger* ads = ADSMananger::instance.get();
  if (ads) ads->DestroyBannerAd();
  Device* device = engine().system<Device>();
  // Ad buttons are disabled only when a device is present and reports no internet. Without a
  // device the game counts as online and the rewarded video is requested, ready for
  // AfterWinDouble.
  if (device && !device->internetReachable()) {
    if (hud) hud->DisableAdButtons();
  } else if (ads) {
    ads->RequestRewardBasedVideo("DoubleCoins");
  }
}

// The purse grows by the coin's value but the level's count by one: a coin worth 5 adds 5 and 1.
// That keeps actualCoinsInLevel comparable with allCoinsInLevel, which AllCoinsInStage also raises
// one at a time.
void GameManager::CoinsAdd(int32_t valorCoins) {
  if (Valores* valores = record()) valores->actualCoins = addSaturating(valores->actualCoins, valorCoins);
  actualCoinsInLevel = addSaturating(actualCoinsInLevel, 1);
  NumberOfCoinsUI();
}

void GameManager::AllCoinsInStage() {
  allCoinsInLevel = addSaturating(allCoinsInLevel, 1);
}

void GameManager::NumberOfCoinsUI() {
  UIManager* hud = UIManager::instance.get();
  Valores* valores = record();
  // Both the HUD and the record are needed; otherwise the labels keep their old text.
  if (!hud || !valores) return;
  std::string purse = std::to_string(valores->actualCoins);
  setLabel(hud->txCoin, purse);
  setLabel(hud->shopMyCoins, purse);
}

void GameManager::SumOfMud() {
  allMudInGame = addSaturating(allMudInGame, 1);
}

void GameManager::SquareMudInLevel() {
  // Counts the newly painted square first, so the win test already includes it.
  squareOfMudActual = addSaturating(squareOfMudActual, 1);
  if (MudPaintWins(squareOfMudActual)) {
    if (myPlayer) myPlayer->ActiveWin();
    // Swaps the win texts before WinGame brings up the panel that follows.
    CalculedYouCollected();
    WinGame();
  }
}

// Changes the text only if coins were left behind. With every coin collected, or none in the
// level, the scene's own setting stays.
void GameManager::CalculedYouCollected() {
  if (actualCoinsInLevel >= allCoinsInLevel) return;
  if (UIManager* hud = UIManager::instance.get()) {
    if (hud->goNameAtThisSubLevel) hud->goNameAtThisSubLevel->setActive(true);
    if (hud->goNameYouCollected) hud->goNameYouCollected->setActive(false);
  }
}

// Progress moves only after the third sub-stage: finishing level 4 there records level 5, logs it
// and saves. The first two sub-stages leave the record alone.
void GameManager::AddLevelIntSubFase3() {
  if (intSubFases != 3) return;
  Valores* valores = record();
  if (!valores) return;
  valores->actualLevel = actualLevel + 1;
  LogMyActualLevelEvent(valores->actualLevel);
  // A non-null record() means JsonLoad::instance is set, so no further test is needed.
  JsonLoad::instance->SaveDados();
}

void GameManager::EndGameCoinsSo() {
  if (intSubFases == 3 && soLogoHoofrun) soLogoHoofrun->ResetAllValors();
}

// Rates the level by thirds, with the third rounded down. For 10 coins the third is 3: fewer than
// 3 collected gives one star, 3 to 5 give two, and 6 or more give three.
void GameManager::FinalStarsCoins() {
  int32_t third = allCoinsInLevel / 3;
  int32_t collected = actualCoinsInLevel;
  allStarsLevel = collected < third ? 1 : collected < 2 * third ? 2 : 3;
  log().infof("Stars: {}", allStarsLevel);
}

void GameManager::DoubleCoins() {
  PayDoubledCoins();
}

// Adds the level's coins to the purse at most once. Both the DoubleCoins operation and the end of
// the counting animation come through here, and coinsDoubled_ makes the later one return false
// without paying.
bool GameManager::PayDoubledCoins() {
  if (coinsDoubled_) return false;
  coinsDoubled_ = true;
  if (Valores* valores = record())
    valores->actualCoins = addSaturating(valores->actualCoins, allCoinsInLevel);
  return true;
}

void GameManager::AfterWinDouble() {
  if (ADSMananger* ads = ADSMananger::instance.get()) ads->ShowRewardedVideoAd("DoubleCoins");
}

void GameManager::WinDoubleCoins() {
  // The flag is not cleared when the count ends, so a second press neither restarts the animation
  // nor adds to the count again.
  if (countingUp_) return;
  countingUp_ = true;
  startSequence(DoubleCoinsAnim());
}

// Example with 3 level coins and a purse of 50: the level label runs 4, 5, 6 and the purse label
// 51, 52, 53, with PayDoubledCoins called on the last step. If the video has already paid, the
// purse holds 53, and taking off alreadyPaid gives the same 51, 52, 53. With no coins in the level
// the loop never runs and nothing is paid.
Sequence GameManager::DoubleCoinsAnim() {
  // The count runs up coin by coin; the purse gains the level's coins once, at the end, as the
  // rewarded doubling does.
  if (actualCoinsInLevel != allCoinsInLevel) actualCoinsInLevel = allCoinsInLevel;
  // After the rewarded video has paid, the purse already holds the doubled coins: the count
  // shows the way up to it.
  const int64_t alreadyPaid = coinsDoubled_ ? allCoinsInLevel : 0;
  int32_t step = 0;
  while (step < allCoinsInLevel) {
    co_await wait(0.04f);
    // HUD and record are fetched again after each wait, since either may have gone while the
    // sequence was suspended.
    UIManager* hud = UIManager::instance.get();
    Valores* valores = record();
    // True for every step but the last, which sets the exact totals instead of adding one more.
    // The sum for the label is done in 64 bits, so a nearly full purse cannot overflow it.
    if (step + 1 < allCoinsInLevel) {
      actualCoinsInLevel += 1;
      if (ShopSistem* shop = ShopSistem::instance.get()) shop->ActiveAnimLoja();
      if (hud) {
        setLabel(hud->textTimeAfterWinCoinsInLevel, std::to_string(actualCoinsInLevel));
        if (valores)
          setLabel(hud->textTimeAfterWinActualCoins,
                   std::to_string(static_cast<int64_t>(valores->actualCoins) - alreadyPaid + step + 1));
      }
    } else {
      actualCoinsInLevel = 2 * allCoinsInLevel;
      PayDoubledCoins();
      if (hud) {
        if (hud->anWinBackGround) hud->anWinBackGround->setEnabled(false);
        setLabel(hud->textTimeAfterWinCoinsInLevel, std::to_string(actualCoinsInLevel));
        if (valores) setLabel(hud->textTimeAfterWinActualCoins, std::to_string(valores->actualCoins));
      }
    }
    step += 1;
  }
}

// The flag records that a position was given, which a position at the origin could not show by
// itself.
void GameManager::SetLastSquadWinGame(Vector3 position) {
  lastSquadPosition = position;
  lastSquadPositionSet = true;
}

void GameManager::ActiveFenderScapeBoss(Animator* fence) {
  // The fence must be stored before the sequence starts, because ActiveFinalFender reads it from
  // the member and not from a parameter.
  animFinalFender = fence;
  startSequence(ActiveFinalFender());
}

// Opens the fence at once if boolAllPaintSquad is off. Otherwise it checks twice a second until
// the painted squares reach the count built by SumOfMud, then clears the flag, so a later call
// opens without waiting.
Sequence GameManager::ActiveFinalFender() {
  if (!boolAllPaintSquad) {
    if (animFinalFender) animFinalFender->play("Active");
    co_return;
  }
  for (;;) {
    co_await wait(0.5f);
    log().info("Ta aqui no while até hj, Zzzz");
    if (squareOfMudActual >= allMudInGame) {
      boolAllPaintSquad = false;
      log().info("Entrou aqui fim de jogo");
      if (animFinalFender) animFinalFender->play("Active");
      co_return;
    }
  }
}

void GameManager::BoolResetSoLogoHoofrun(bool active) {
  if (!soLogoHoofrun) return;
  soLogoHoofrun->boolNextLevel = active;
  // Undoes the lock that AfterDeathSelectPay sets, but only when it belongs to this sub-stage; a
  // lock for another one stays.
  if (soLogoHoofrun->lockedLevel == intSubFases) soLogoHoofrun->lockedLevel = 0;
}

// --- Death, revive and continue ---

void GameManager::AfterDeathSelectPay() {
  Valores* valores = record();
  // With too few coins nothing happens at all: no charge, no reload. A purse equal to the price is
  // enough and ends at 0.
  if (!valores || valores->actualCoins < valorRevive) return;
  valores->actualCoins -= valorRevive;
  if (soLogoHoofrun) {
    // Stored outside this component so that the reloaded scene can still find it;
    // BoolResetSoLogoHoofrun later clears the lock.
    soLogoHoofrun->boolNextLevel = true;
    soLogoHoofrun->lockedLevel = intSubFases;
  }
  StartNextScene(0.8f, actualScene);
  ShowLoadingScreen();
  if (UIManager* hud = UIManager::instance.get()) hud->desabledTime = false;
}

void GameManager::AfterDeathSelectContinue() {
  if (UIManager* hud = UIManager::instance.get()) hud->desabledTime = false;
  if (ADSMananger* ads = ADSMananger::instance.get()) ads->ShowRewardedVideoAd("PlayContinue");
}

void GameManager::AfterDeathSelectX(float timeLoad) {
  // Declining the revive goes back to the level's first sub-stage, unlike paying, which reloads
  // the current one.
  StartNextScene(timeLoad, reloadFase);
  // The loading screen is timed to appear 0.4 seconds before the load: with timeLoad at 2 it shows
  // at 1.6.
  startSequence(ActiveAnimLoadAuto(timeLoad - 0.4f));
  if (soLogoHoofrun) soLogoHoofrun->boolNextLevel = false;
  if (UIManager* hud = UIManager::instance.get()) hud->desabledTime = false;
}

Sequence GameManager::ActiveAnimLoadAuto(float preTimeAnim) {
  co_await wait(preTimeAnim);
  // Tested after the wait, because the player may have asked for the immediate reload meanwhile.
  // That path has already shown the screen, and showing it again would restart its animation.
  if (!deathReloadSceneClick) ShowLoadingScreen();
}

void GameManager::DeathPlayerReloadScenenow() {
  startSequence(DeathPlayerReloadSceneNow());
}

Sequence GameManager::DeathPlayerReloadSceneNow() {
  ShowLoadingScreen();
  // Set before the wait, so timed reloads requested during these 0.4 seconds are refused.
  deathReloadSceneClick = true;
  co_await wait(0.4f);
  engine().loadScene(actualScene);
}

void GameManager::ReloadChoseSkin() {
  StartNextScene(0.8f, actualScene);
  ShowLoadingScreen();
}

void GameManager::UiDeathPlayer() {
  if (myPlayer) myPlayer->UiHudDeathPlayer();
}

// --- Player settings ---

void GameManager::ConfigVibration(bool activeVibration) {
  Valores* valores = record();
  // Takes effect at once for this level, while the record carries the choice to
  // StartVibrationValor in later ones.
  valorVibration = activeVibration ? setValorVibration : 0;
  if (valores) valores->vibrationActive = activeVibration;
  log().info(activeVibration ? "Active" : "Desabled");
}

void GameManager::ConfigBaterry(bool activeShadow) {
  // Must be stored before StartBaterry runs, since that method reads the setting from the record
  // and not from this argument.
  if (Valores* valores = record()) valores->shadowActive = activeShadow;
  StartBaterry();
}

void GameManager::ActiveHard(bool active) {
  // The difficulty and the progress change only when the first level can open: otherwise the
  // player would keep playing here with a record that no longer matches the scene.
  const std::string firstLevel = kScenePrefix + "1A";
  if (!canOpen(firstLevel)) return;
  // The load itself comes 0.8 seconds later, so the record and the logo state below are already
  // changed when the first level opens.
  ReturnFirstLevel(firstLevel);
  if (Valores* valores = record()) {
    valores->actualLevel = 1;
    valores->dificuty = active ? 1 : 0;
  }
  if (soLogoHoofrun) soLogoHoofrun->ResetAllValors();
}

void GameManager::CoinsInSocialMedia(int32_t socialMedia) {
  Valores* valores = record();
  UIManager* hud = UIManager::instance.get();
  // The controls number the networks from 1 to 4 and the array counts from 0, so 3 means slot 2.
  // Other numbers pay nothing, and the size test guards a shorter array.
  if (valores && socialMedia >= 1 && socialMedia <= 4) {
    size_t slot = static_cast<size_t>(socialMedia - 1);
    if (slot < valores->socialMidias.size() && !valores->socialMidias[slot]) {
      // Each slot pays its 100 coins once; the flag set below blocks a repeat.
      valores->actualCoins = addSaturating(valores->actualCoins, 100);
      if (hud && hud->popUpThanks) hud->popUpThanks->setActive(true);
      valores->socialMidias[slot] = true;
    }
  }
  // Labels and buttons are refreshed even when nothing was paid.
  NumberOfCoinsUI();
  if (hud) hud->SocialMediesEnabled();
}

void GameManager::RateUs(std::string site) {
  if (Device* device = engine().system<Device>()) device->openUrl(site);
}

// --- Sound, for the level's controls ---

void GameManager::PayRevive() {
  // This relay and those below look up the manager on each call, so a level without one simply
  // plays no sound.
  if (SoundManager* sound = SoundManager::instance.get()) sound->PayRevive();
}

void GameManager::ClockTime(bool active) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->ClockTime(active);
}

void GameManager::SfxActive(bool active) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->SfxActive(active);
}

void GameManager::ButtonPress() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->ButtonPress();
}

void GameManager::OtherAudioClipPressButton(AudioClip* aclip) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->OtherAudioClipPressButton(aclip);
}

void GameManager::VolOtherAudioClipPressButton(float volume) {
  // Only stores the value in the manager, as the pitch relay below does; neither starts a sound.
  if (SoundManager* sound = SoundManager::instance.get()) sound->VolOtherAudioClipPressButton(volume);
}

void GameManager::PitchOtherAudioClipPressButton(float pitch) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->PitchOtherAudioClipPressButton(pitch);
}

void GameManager::DownVolMusic(bool dowm) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->DownVolMusic(dowm);
}

}  // namespace barn
