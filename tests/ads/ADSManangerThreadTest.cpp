#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ads/ADSMananger.h"
#include "ads/AdBannerStrip.h"
#include "ads/VideoAdOverlay.h"
#include "app/GameSetup.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/content/AssetStore.h"
#include "platform/device/Device.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// The real level scenes, headless, against the simulated ad network on its own threads: the
// player dies or wins, taps the HUD's video controls, watches the video overlay and closes it.
// The network answers on its threads while the main thread runs frames and scenes come and go.
class ADSManangerThreadTest : public ::testing::Test {
 protected:
  void start(AdNetworkSettings ads = {.fill = 1, .latency = 0.02f, .fail = 0, .videoLength = 1},
             bool online = true) {
    dataDir =
        setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "ads", AudioOutput::Silent, [&](GameSetup& setup) {
          setup.ads = ads;
          setup.ads.randomStart = 11;
          setup.device.internetReachable = online;
        });
    engine.setInputSource(&player);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  SimulatedAdNetwork& network() { return static_cast<SimulatedAdNetwork&>(*engine.system<AdsClient>()); }
  Device& device() { return *engine.system<Device>(); }
  // The level-progress asset the level scenes share (the continue mark).
  SOLogoHoofrun& progress() {
    return engine.system<AssetStore>()->get<SOLogoHoofrun>("assets/SOLogoHoofrun.json");
  }
  GameManager& manager() { return *GameManager::instance; }
  ADSMananger& ads() { return *ADSMananger::instance; }
  UIManager& hud() { return *UIManager::instance; }
  Valores& record() { return JsonLoad::instance->valores; }
  std::string scene() { return engine.activeScene().name(); }

  // Loads a level scene; with `answered`, its banner request has been answered too.
  void load(const std::string& level, bool answered = true) {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    run(1.0f);  // the loading screen lifts
    if (answered) settle();
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Lets the network answer what it was asked and the main thread take the answers up.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(network().waitUntilIdle(5.0f)) << "the ad network did not answer";
      engine.frame(1.0f / 60);
    }
  }
  // Taps the usable control whose binding names `binding`, as a finger would.
  void tap(const std::string& binding) {
    for (auto& control : dumpControls(engine)) {
      if (control.value("binding", "").find(binding) == std::string::npos) continue;
      if (!control.value("active", false) || !control.value("interactable", false)) continue;
      ASSERT_TRUE(tapControl(engine, player, control["path"]));
      run(3.0f / 60);  // down, up (the control acts), and a frame for what it shows
      return;
    }
    ADD_FAILURE() << "no usable control bound to " << binding;
  }
  bool controlUsable(const std::string& binding) {
    for (auto& control : dumpControls(engine))
      if (control.value("binding", "").find(binding) != std::string::npos && control.value("active", false))
        return control.value("interactable", false);
    return false;
  }
  bool videoOnScreen() {
    VideoAdOverlay* overlay = engine.findComponent<VideoAdOverlay>();
    return overlay && overlay->screen() && overlay->screen()->activeInHierarchy();
  }
  bool bannerOnScreen() {
    AdBannerStrip* strip = engine.findComponent<AdBannerStrip>();
    return strip && strip->goStrip && strip->goStrip->activeInHierarchy();
  }
  // Plays the video on screen for `seconds`, then closes it with the overlay's close control.
  void watchAndClose(float seconds) {
    engine.frame(1.0f / 60);  // the overlay takes up a video shown by code
    ASSERT_TRUE(videoOnScreen());
    run(seconds);
    tap("VideoAdScreen.CloseVideo");
    settle();
  }
  // The death panel of sub-stages B and C, opened (its hooks run 0.5 s after it opens); with
  // `answered`, the video it asks for has been answered too.
  void die(bool answered = true) {
    PlayerControl::instance->DeathPlayer(0);
    run(0.6f);
    if (answered) settle();
  }
  int logged(const std::string& line) { return Log::global().count(line); }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

TEST_F(ADSManangerThreadTest, BannerShowsDuringPlayAndGoesAtTheDeathPanel) {
  start();
  load("1B");
  EXPECT_TRUE(bannerOnScreen());
  EXPECT_TRUE(logged("Banner Loaded. Show!"));
  die();
  EXPECT_FALSE(bannerOnScreen());
  EXPECT_TRUE(ads().flags().videoAdIsLoading || ads().rewardBasedVideo(ADSMananger::Placement::PlayContinue));
}

// Dying in 1B and tapping the video control shows the video; closing it after the reward reloads
// 1B once, with the continue mark, and asks for no further video.
TEST_F(ADSManangerThreadTest, VideoReviveReloadsTheSubStageOnceWithTheContinueMark) {
  start();
  load("1B");
  die();
  EXPECT_FALSE(videoOnScreen());
  tap("GameManager.AfterDeathSelectContinue");
  EXPECT_TRUE(videoOnScreen());
  EXPECT_FALSE(hud().desabledTime) << "the countdown is held for the video";
  GameManager* dead = &manager();
  watchAndClose(1.1f);
  EXPECT_FALSE(videoOnScreen());
  run(0.5f);
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
  EXPECT_NE(&manager(), dead) << "the sub-stage was loaded again";
  EXPECT_TRUE(progress().boolNextLevel);
  EXPECT_EQ(progress().lockedLevel, 2);
  GameManager* revived = &manager();
  run(1.5f);
  settle();
  EXPECT_EQ(&manager(), revived) << "a second restart followed";
  EXPECT_EQ(logged("Metodo: RessurectionVideo"), 1);
  EXPECT_EQ(logged("Finish RequestRewardBasedVideo PlayContinue"), 1) << "the closed event asked again";
}

TEST_F(ADSManangerThreadTest, ReviveVideoClosedEarlyResumesTheCountdownAndAsksAgain) {
  start({.fill = 1, .latency = 0.02f, .videoLength = 5});
  load("1C");
  die();
  tap("GameManager.AfterDeathSelectContinue");
  float held = hud().afterDeathChooseTime;
  run(1.0f);
  EXPECT_FLOAT_EQ(hud().afterDeathChooseTime, held) << "the countdown ran during the video";
  watchAndClose(0);
  EXPECT_TRUE(hud().desabledTime);
  EXPECT_FALSE(hud().popUpAdLoading->activeSelf());
  run(0.5f);
  EXPECT_LT(hud().afterDeathChooseTime, held - 0.3f);
  EXPECT_EQ(logged("Finish RequestRewardBasedVideo PlayContinue"), 2);
  EXPECT_EQ(scene(), "FasesOficiais - 1C");
  EXPECT_EQ(logged("Metodo: RessurectionVideo"), 0);
}

// The win panel's double control doubles the level's coins at once: tapping Next right after the
// video still saves them.
TEST_F(ADSManangerThreadTest, DoubleCoinsVideoPaysAtOnceAndTheSaveFileKeepsIt) {
  start();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.0f);
  for (const std::string& key : levelSolution("1A")) {
    player.keys.push_back(key);
    for (float t = 0; t < 4.0f && !moveIsOver(t); t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  ASSERT_TRUE(manager().endGame);
  run(2.5f);  // the win panel opens and its tap guard lifts
  settle();
  int levelCoins = manager().allCoinsInLevel;
  ASSERT_GT(levelCoins, 0);
  int purse = record().actualCoins;
  tap("GameManager.AfterWinDouble");
  watchAndClose(1.1f);
  EXPECT_EQ(record().actualCoins, purse + levelCoins);
  tap("GameManager.NextScene");
  run(1.0f);
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
  std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"actualCoins\": " + std::to_string(purse + levelCoins)), std::string::npos)
      << *saved;
}

// Asked for twice, the placement hears every event twice: two reward events, one doubling. A
// second video in the same scene pays nothing.
TEST_F(ADSManangerThreadTest, TwoDoubleCoinsRewardsDoubleOnce) {
  start();
  load("1A");
  manager().WinGame();
  ads().RequestRewardBasedVideo("DoubleCoins");
  settle();
  int purse = record().actualCoins;
  manager().AfterWinDouble();
  watchAndClose(1.1f);
  run(0.5f);
  EXPECT_EQ(logged("Give DoubleCoins Reward"), 2);
  EXPECT_EQ(record().actualCoins, purse + manager().allCoinsInLevel);
  EXPECT_FALSE(hud().btAdDoubleCoins->interactable);
  EXPECT_EQ(hud().anWinBackGround->currentState(), "WinButtonAdsDesabilited");

  ads().RequestRewardBasedVideo("DoubleCoins");
  settle();
  ads().ShowRewardedVideoAd("DoubleCoins");
  watchAndClose(1.1f);
  run(0.5f);
  EXPECT_EQ(logged("Give DoubleCoins Reward"), 3);
  EXPECT_EQ(record().actualCoins, purse + manager().allCoinsInLevel);
}

// After a continue the death panel offers to skip the level; its watch control shows the skip
// video, whose reward skips once although the placement was asked for twice.
TEST_F(ADSManangerThreadTest, StageSkipVideoSkipsOnce) {
  start();
  progress().boolNextLevel = true;
  progress().lockedLevel = 2;
  load("1B");
  die();
  ASSERT_TRUE(hud().popUpWatchAdsNextLevel->activeSelf()) << "no skip offer";
  EXPECT_EQ(logged("Finish RequestRewardBasedVideo PlayContinue"), 0) << "no revive video after a continue";
  ads().RequestRewardBasedVideo("StageSkip");
  settle();
  tap("ADSMananger.ShowRewardedVideoAd");
  watchAndClose(1.1f);
  run(0.6f);
  EXPECT_EQ(logged("Give StageSkip Reward"), 2);
  EXPECT_EQ(logged("Metodo: SkipNextLevel"), 1);
  EXPECT_EQ(scene(), "FasesOficiais - 1C");
  GameManager* next = &manager();
  run(1.0f);
  EXPECT_EQ(&manager(), next) << "skipped twice";
}

// Skipping the last level there is: no scene follows, so the loading screen stays away and the
// level's end pop-up shows; the progress is stored as for a won C.
TEST_F(ADSManangerThreadTest, StageSkipInTheLastLevelShowsItsEndPopUp) {
  start();
  load("3C");
  manager().lastLevel = true;
  ads().RequestRewardBasedVideo("StageSkip");
  settle();
  ads().ShowRewardedVideoAd("StageSkip");
  watchAndClose(1.1f);
  run(1.0f);
  EXPECT_EQ(logged("Metodo: SkipNextLevel"), 1);
  EXPECT_EQ(scene(), "FasesOficiais - 3C");
  EXPECT_FALSE(hud().goLoadScream->activeSelf()) << "a loading screen that never lifts";
  EXPECT_TRUE(hud().popUpEndGame->activeSelf());
  EXPECT_EQ(record().actualLevel, 4);
}

// A level entered offline has no banner and disabled video controls; with the internet back, the
// death panel's video loads, its control becomes usable again and the revive works.
TEST_F(ADSManangerThreadTest, OfflineAtStartThenOnlineVideosStillWork) {
  start({.fill = 1, .latency = 0.02f, .videoLength = 1}, false);
  load("1B");
  EXPECT_EQ(ads().ingameBannerView(), nullptr);
  EXPECT_FALSE(bannerOnScreen());
  EXPECT_TRUE(logged("ADSManager Start() says 'No internet connection'.\nDisabling video-ad buttons."));
  EXPECT_FALSE(hud().btAdRessurection->interactable);
  device().setInternetReachable(true);
  die();
  EXPECT_TRUE(controlUsable("GameManager.AfterDeathSelectContinue"));
  tap("GameManager.AfterDeathSelectContinue");
  watchAndClose(1.1f);
  run(0.5f);
  EXPECT_EQ(logged("Metodo: RessurectionVideo"), 1);
  EXPECT_TRUE(progress().boolNextLevel);
}

// Without the internet neither a win nor a death asks for a video; the panel's video control is
// shown disabled.
TEST_F(ADSManangerThreadTest, OfflineWinAndDeathAskForNoVideo) {
  start({.fill = 1, .latency = 0.02f}, false);
  load("1A");
  manager().WinGame();
  run(2.5f);
  EXPECT_FALSE(controlUsable("GameManager.AfterWinDouble"));
  load("1B");
  die();
  EXPECT_TRUE(hud().uiDeathHud->activeSelf());
  EXPECT_FALSE(controlUsable("GameManager.AfterDeathSelectContinue"));
  EXPECT_EQ(logged("Start RequestRewardBasedVideo"), 0);
}

// The player asks for the video while it loads and the request fails: the loading pop-up goes,
// the error pop-up shows the network's message, and closing it lets the countdown run out.
TEST_F(ADSManangerThreadTest, FailedRequestUnblocksTheDeathPanel) {
  start({.fill = 1, .latency = 2.0f, .fail = 1});
  load("1B", false);
  die(false);
  tap("GameManager.AfterDeathSelectContinue");
  EXPECT_TRUE(hud().popUpAdLoading->activeSelf());
  float held = hud().afterDeathChooseTime;
  settle();
  EXPECT_FALSE(hud().popUpAdLoading->activeSelf());
  ASSERT_TRUE(hud().popUpAdErrorMessage->activeSelf());
  Text* message = hud().popUpAdErrorMessage->child(1)->child(2)->getComponent<Text>();
  EXPECT_NE(message->text.find("Network error"), std::string::npos) << message->text;
  EXPECT_FALSE(hud().btAdRessurection->interactable);
  run(1.0f);
  EXPECT_FLOAT_EQ(hud().afterDeathChooseTime, held) << "held while the error is shown";
  tap("UIManager.CloseAdFailedToLoadPopUp");
  run(manager().afterDeathChooseTime + 0.6f);
  EXPECT_EQ(scene(), "FasesOficiais - 1A");
}

// The skip offer's watch control asks for a video that was never loaded while the internet is
// gone: the request fails at once, and the player sees the error instead of a loading pop-up
// that never closes.
TEST_F(ADSManangerThreadTest, RequestFailingAtOnceClosesTheLoadingPopUpAndShowsTheError) {
  start();
  progress().boolNextLevel = true;
  progress().lockedLevel = 2;
  load("1B");
  device().setInternetReachable(false);
  die();
  ASSERT_TRUE(hud().popUpWatchAdsNextLevel->activeSelf());
  tap("ADSMananger.ShowRewardedVideoAd");
  run(0.1f);
  EXPECT_FALSE(hud().popUpAdLoading->activeSelf());
  ASSERT_TRUE(hud().popUpAdErrorMessage->activeSelf());
  EXPECT_EQ(hud().popUpAdErrorMessage->child(1)->child(2)->getComponent<Text>()->text, ads().offlineMessage);
  EXPECT_FALSE(ads().flags().canShowRewardedAd);
}

// Cancelling the wait closes the pop-up and resumes the countdown; the video that arrives later is
// not shown, and asking again shows it at once.
TEST_F(ADSManangerThreadTest, CancelledWaitResumesTheCountdownAndTheVideoStaysForLater) {
  start({.fill = 1, .latency = 5.0f, .videoLength = 1});
  load("1B", false);
  die(false);
  tap("GameManager.AfterDeathSelectContinue");
  run(hud().timeToShowCloseButton + 0.1f);
  ASSERT_TRUE(hud().popUpAdLoadingButton->activeInHierarchy()) << "no cancel control yet";
  tap("ADSMananger.CancelVideoAdDisplay");
  float left = hud().afterDeathChooseTime;
  run(0.3f);
  EXPECT_FALSE(hud().popUpAdLoading->activeSelf());
  EXPECT_TRUE(hud().desabledTime);
  EXPECT_LT(hud().afterDeathChooseTime, left);
  settle();
  EXPECT_TRUE(logged("Ressurection AdLoaded"));
  EXPECT_FALSE(videoOnScreen());
  tap("GameManager.AfterDeathSelectContinue");
  EXPECT_TRUE(videoOnScreen());
}

// A video closed before its reward asks for its placement again, whichever it is, and pays nothing.
TEST_F(ADSManangerThreadTest, VideoClosedBeforeItsRewardIsAskedForAgain) {
  start({.fill = 1, .latency = 0.02f, .videoLength = 5});
  load("1B");
  for (const char* placement : {"PlayContinue", "DoubleCoins", "StageSkip"}) {
    SCOPED_TRACE(placement);
    std::string requested = std::string("Finish RequestRewardBasedVideo ") + placement;
    ads().RequestRewardBasedVideo(placement);
    settle();
    ads().ShowRewardedVideoAd(placement);
    watchAndClose(0.5f);
    EXPECT_EQ(logged(requested), 2);
    settle();
    EXPECT_TRUE(network().rewardBasedVideo().isLoaded()) << "the new request was not answered";
    ads().RenewAds();  // the next placement starts from nothing
  }
  for (const char* paid : {"Ressurection Reward Start", "Give DoubleCoins Reward", "Give StageSkip Reward"})
    EXPECT_EQ(logged(paid), 0) << paid;
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
}

// Asked for while it still loads, the video shows the loading pop-up, then starts by itself; the
// cancel control shown meanwhile goes at that moment.
TEST_F(ADSManangerThreadTest, VideoAskedForWhileLoadingStartsByItselfAndHidesTheCancelControl) {
  start({.fill = 1, .latency = 2.0f, .videoLength = 1});
  load("1A", false);
  manager().WinGame();
  run(2.5f);
  manager().AfterWinDouble();
  run(0.1f);
  EXPECT_TRUE(hud().popUpAdLoading->activeSelf());
  EXPECT_FALSE(videoOnScreen());
  run(hud().timeToShowCloseButton + 0.1f);
  ASSERT_TRUE(hud().popUpAdLoadingButton->activeSelf());
  settle();
  EXPECT_TRUE(videoOnScreen());
  EXPECT_FALSE(hud().popUpAdLoadingButton->activeSelf());
  EXPECT_TRUE(logged("DoubleCoins AdLoaded"));
}

// Renewing (the loading screen before every timed scene change) takes the banner away and leaves
// no handler of this scene on the client: a video that loads afterwards is shown to nobody.
TEST_F(ADSManangerThreadTest, RenewingTakesTheBannerAndEveryHandlerAway) {
  start({.fill = 1, .latency = 0.2f, .videoLength = 1});
  load("1B");
  ASSERT_TRUE(bannerOnScreen());
  ads().RequestRewardBasedVideo("PlayContinue");
  ads().TryToShowVideoAd("PlayContinue");
  RewardBasedVideoAd& video = network().rewardBasedVideo();
  EXPECT_GT(video.OnAdLoaded.handlerCount(), 0u);
  manager().NextScene();  // the loading screen's animation renews the ads
  run(0.35f);
  EXPECT_EQ(scene(), "FasesOficiais - 1B");
  EXPECT_FALSE(bannerOnScreen());
  EXPECT_FALSE(ads().flags().canShowRewardedAd);
  for (size_t count : {video.OnAdLoaded.handlerCount(), video.OnAdRewarded.handlerCount(),
                       video.OnAdClosed.handlerCount(), video.OnAdFailedToLoad.handlerCount()})
    EXPECT_EQ(count, 0u);
  settle();
  EXPECT_FALSE(videoOnScreen());
}

TEST_F(ADSManangerThreadTest, UnknownPlacementOnlyComplains) {
  start();
  load("1B");
  ads().TryToShowVideoAd("Bonus");
  ads().RequestRewardBasedVideo("Bonus");
  run(0.1f);
  EXPECT_TRUE(
      Log::global().contains("Não existe 'RewardBasedVideoAd' do tipo: Bonus. Tente 'PlayContinue', "
                             "'DoubleCoins'OU 'StageSkip' "));
  EXPECT_TRUE(logged("Não existe 'RewardBasedVideoAd'\ndo tipo Bonus."));
  EXPECT_TRUE(
      Log::global().contains("Não existe 'RewardBasedVideoAd' do tipo: Bonus. Tente 'PlayContinue', "
                             "'DoubleCoins' Ou 'StageSkip'"));
  EXPECT_FALSE(hud().popUpAdLoading->activeSelf());
  EXPECT_FALSE(bannerOnScreen()) << "a video request takes the banner off, whatever the name";
}

// Videos watched and closed while the scene is replaced: the answers of the gone scene's network
// requests find no live ads component and change nothing in the next scene.
TEST_F(ADSManangerThreadTest, ScenesComeAndGoWhileTheNetworkAnswers) {
  start({.fill = 1, .latency = 0.0f, .videoLength = 0.1f});
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
    run(0.2f);
    PlayerControl::instance->DeathPlayer(0);
    ASSERT_TRUE(network().waitUntilIdle(5.0f));
    manager().AfterDeathSelectContinue();
    run(0.2f);
    network().closeVideo();                                  // the reward is on its way...
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1C"));  // ...while the scene goes
    GameManager* next = &manager();
    run(0.2f);
    settle();
    run(0.6f);
    EXPECT_EQ(&manager(), next) << "a reward of the gone scene restarted the next one";
    EXPECT_FALSE(network().video());
  }
  EXPECT_EQ(logged("Metodo: RessurectionVideo"), 0);
}

}  // namespace
}  // namespace barn
