#pragma once

#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class AudioClip;
class Light;
class Animator;
class PlayerControl;
class SOLogoHoofrun;

enum class ModeGame { history = 0, arcade = 1 };
template <>
struct EnumNames<ModeGame> {
  static constexpr std::array<std::pair<const char*, int>, 2> names{{{"history", 0}, {"arcade", 1}}};
};

// The level manager of one level scene (one sub-stage of a numbered level): scene names and
// transitions, pause, the win with its coins and stars, death and continue.
class GameManager : public Component {
 public:
  static inline Ref<GameManager> instance;

  // --- Level flow ---
  int32_t setValorVibration = 0;
  Ref<Light> lightInGame;
  int32_t valorVibration = 0;
  bool lastLevel = false;
  bool lastLevelGame = false;
  // The HUD's level label in a scene outside the numbered levels (the challenge); empty: "Level "
  // and the level number.
  std::string levelLabel;
  uint8_t intSubFases = 1;  // 1 = A, 2 = B, 3 = C
  int32_t actualLevel = 1;
  bool verificationActiveCoin = false;
  std::string actualScene;
  std::string nextScene;
  std::string reloadFase;
  float afterDeathChooseTime = 10;
  int32_t valorRevive = 0;
  int32_t valorReviveB = 0;
  int32_t valorReviveC = 0;
  SOLogoHoofrun* soLogoHoofrun = nullptr;
  int32_t allCoinsDesabled = 0;
  bool pauseGame = false;
  bool endGame = false;
  bool dead = false;
  bool deathReloadSceneClick = false;
  Ref<SceneObject> winGameParticles;
  ModeGame modeGame = ModeGame::arcade;
  Ref<PlayerControl> myPlayer;
  std::vector<Ref<SceneObject>> objectsActive;

  // --- Win, coins and stars ---
  int32_t actualCoinsInLevel = 0;
  int32_t allCoinsInLevel = 0;
  int32_t allStarsLevel = 0;
  bool disableCoinsAfterCollection = false;
  int32_t allMudInGame = 0;
  int32_t squareOfMudActual = 0;
  Vector3 lastSquadPosition;
  bool lastSquadPositionSet = false;  // a mud square has written lastSquadPosition
  bool boolAllPaintSquad = true;
  Ref<Animator> animFinalFender;

  static void reflect(TypeBuilder<GameManager>& type);

  // Level flow
  void PauseGame(bool pause);
  // Stops the time-competition clock, when there is one.
  void PauseTimeCompetition();
  // Open panels hold the level paused: the first hold pauses it, and when the last one is let
  // go it resumes, unless it was already paused (by a cutscene, say) when the first came.
  void HoldPause();
  void ReleasePause();
  void SetPlayerIsDead(bool isDead) { dead = isDead; }
  bool GetPlayerIsDead() const { return dead; }
  std::string ActualSceneInGame() const { return actualScene; }
  void CoinAwakeModifyInLevels();
  void ReloadScene();
  void ReloadScene(float time);
  void NextScene();
  void NextSceneEnum(float time);
  void ReturnFirstLevel(std::string nameLevel);
  void NextFinalScene();
  void GoSceneConfig();
  void MenuScene();
  void LoadScene(std::string nameScene);
  void CloseLastLevel();
  // Sends the level analytics event "My Actual Level" with "Level" = level.
  void LogMyActualLevelEvent(int32_t level);
  // Starts the timed scene change: after `time` seconds the scene `scene` loads.
  void StartNextScene(float time, std::string scene);
  // Activates the loading screen and plays its "LoadAuto" state (which saves the record).
  void ShowLoadingScreen();

  // Win, coins and stars
  void WinGame();
  void CoinsAdd(int32_t valorCoins);
  void AllCoinsInStage();
  void NumberOfCoinsUI();
  void SumOfMud();
  void SquareMudInLevel();
  // Whether `painted` mud squares win the level: in arcade mode, once every square is painted.
  bool MudPaintWins(int32_t painted) const { return modeGame == ModeGame::arcade && painted >= allMudInGame; }
  void CalculedYouCollected();
  void AddLevelIntSubFase3();
  void EndGameCoinsSo();
  void FinalStarsCoins();
  void DoubleCoins();
  void WinDoubleCoins();
  // The win panel's video control: the "DoubleCoins" video.
  void AfterWinDouble();
  void SetLastSquadWinGame(Vector3 position);
  Vector3 GetLastSquadWinGame() const { return lastSquadPosition; }
  void ActiveFenderScapeBoss(Animator* fence);
  void BoolResetSoLogoHoofrun(bool active);

  // Death, revive and continue
  void AfterDeathSelectPay();
  // The death panel's video control: the countdown is held and the "PlayContinue" video shown.
  void AfterDeathSelectContinue();
  void AfterDeathSelectX(float timeLoad);
  void DeathPlayerReloadScenenow();
  void ReloadChoseSkin();
  void UiDeathPlayer();
  float AfterDeathChooseTime() const { return afterDeathChooseTime; }

  // Player settings
  void StartVibrationValor();
  void StartBaterry();
  void ConfigVibration(bool activeVibration);
  void ConfigBaterry(bool activeShadow);
  void ActiveHard(bool active);
  void CoinsInSocialMedia(int32_t socialMedia);
  void RateUs(std::string site);

  // Sound, for the level's controls (nothing without a live sound manager)
  void PayRevive();
  void ClockTime(bool active);
  void SfxActive(bool active);
  void ButtonPress();
  void OtherAudioClipPressButton(AudioClip* aclip);
  void VolOtherAudioClipPressButton(float volume);
  void PitchOtherAudioClipPressButton(float pitch);
  void DownVolMusic(bool dowm);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  // Back in the foreground: the app-open report (going to the background reports nothing).
  void onApplicationPause(bool paused) override;

 private:
  int32_t pauseHolds = 0;
  bool resumeWhenReleased = false;

  // Whether `scene` is in the build list; logs the refusal when not.
  bool canOpen(const std::string& scene) const;
  // The scene the level input field's text opens, or "" when it names none of the build list.
  std::string TypedLevelScene(const std::string& typed) const;
  void LoadStringsPlay();
  void ActiveHardObjects();
  Sequence StartNextSceneSequence(float time, std::string scene);
  Sequence ActiveAnimLoadAuto(float preTimeAnim);
  Sequence DeathPlayerReloadSceneNow();
  Sequence CloseLastLevelSequence();
  Sequence ActiveFinalFender();
  Sequence DoubleCoinsAnim();
  // The level's coins are doubled once, whichever way: the rewarded video, or the count-up that
  // the win panel's animation starts (it may follow the video, or fire twice).
  bool PayDoubledCoins();
  bool coinsDoubled_ = false;
  bool countingUp_ = false;
};

}  // namespace barn
