/*
 * Tests the HUD on a small level built from a JSON fixture: the revive countdown, the death and
 * win panels, settings, pop-ups queued for the main thread, the loading screen and the template's
 * labels and animations. Tests mostly call the UI manager directly or set its fields, run frames
 * and read the objects back; some tap controls at the rectangles the control dump reports. Loading
 * replaces the active scene and refreshes the fixture's pointers, so a test may load several
 * times. The save file in the data folder carries the record from one scene to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "ads/MainThreadWorker.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedInput.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// A sub-stage B level built from tests/data/hud/HudLevel.json: the save component (with the
// level scenes' save file, so a scene change keeps the purse), the job queue, the level manager
// and the real HUD template, on a 540 x 960 screen.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "hud");
    engine.setInputSource(&input);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // Builds the level scene; `beforeStart` runs after creation, before the first frame.
  void load(const std::string& sceneName = "FasesOficiais - 1B",
            const std::function<void()>& beforeStart = nullptr) {
    std::ifstream file(fs::path(BARNSLIDE_TEST_DATA_DIR) / "hud" / "HudLevel.json");
    ASSERT_TRUE(file) << "fixture missing";
    nlohmann::json json = nlohmann::json::parse(file);
    AssetStore& store = *engine.system<AssetStore>();
    // Kept in a member so the template stays alive while the scene built from it is running; a
    // second load replaces it.
    level = std::make_unique<ObjectTemplate>(
        parseObjectDescription(JsonNode(json, JsonOrigin{"tests/data/hud/HudLevel.json"}), store));
    // The new scene is made active before the template is instantiated, as the objects are created
    // without a parent and need a scene to belong to.
    engine.setActiveScene(std::make_unique<Scene>(engine, sceneName));
    instantiate(*level, nullptr);
    hud = UIManager::instance.get();
    ASSERT_NE(hud, nullptr);
    game = GameManager::instance.get();
    ASSERT_NE(game, nullptr);
    // Values written here are in place when the first frame runs, so code that reads the record at
    // its start sees them.
    if (beforeStart) beforeStart();
    step();
  }

  void step(float dt = 1.0f / 60.0f) { engine.frame(dt); }
  void run(float seconds, float dt = 0.05f) {
    // The small margin keeps float rounding from adding a frame: 0.6 s in steps of 0.1 gives six.
    // A length that is no multiple of the step is rounded up, so 2.0 s in steps of 0.3 runs seven
    // frames, 2.1 s.
    for (float t = 0; t < seconds - 1e-4f; t += dt) step(dt);
  }
  SceneObject& at(const std::string& path) {
    SceneObject* found = hud->object().find(path);
    // Throws because a reference must be returned; gtest reports the exception as a failure of the
    // running test.
    if (!found) throw std::runtime_error("no HUD object " + path);
    return *found;
  }
  // An unset reference yields a text no test expects, so the comparison fails readably instead of
  // reading through null.
  std::string label(const Ref<Text>& text) { return text ? text->text : "(none)"; }
  Valores& record() { return JsonLoad::instance->valores; }

  // What the player's death does to the HUD in sub-stages B and C.
  void openDeathPanel() {
    // Sets the flags and panels by hand, without a player object. Both flags matter: the countdown
    // tests depend on a level that has ended with the player dead.
    game->endGame = true;
    game->dead = true;
    hud->uiDeathHud->setActive(true);
    hud->uiInGame->setActive(false);
  }

  // A control of the HUD by its path below the HUD's root ("HUD/InGame/TopBar/Settings").
  nlohmann::json control(const std::string& path) {
    // The dump uses full scene paths, so the path of the HUD's parent, if it has one, is put in
    // front.
    std::string full = hud->object().parent() ? hud->object().parent()->path() + "/" + path : path;
    for (auto& c : dumpControls(engine))
      if (c["path"] == full) return c;
    // This records a failure without leaving the test, and the caller receives a null JSON value.
    ADD_FAILURE() << "no control " << path;
    return {};
  }
  void tapControl(const std::string& path) {
    auto r = control(path)["rect"];
    // The rectangle is x, y, width, height: 400, 20, 40, 40 would be tapped at 420, 40.
    Vector2 centre{r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
    // Press and release go into separate frames so the UI sees a finger down before it sees it
    // lifted. The position is captured by copy, since the closure is kept in the input's list.
    input.frames.push_back([=](Input& in) { in.feedTouch(1, TouchPhase::Began, centre); });
    step();
    input.frames.push_back([=](Input& in) { in.feedTouch(1, TouchPhase::Ended, centre); });
    step();
  }

  fs::path dataDir;
  Engine engine;
  ScriptedInput input;
  std::unique_ptr<ObjectTemplate> level;
  // Plain pointers into the current scene. Once the game itself changes the scene they are stale
  // until the next load.
  UIManager* hud = nullptr;
  GameManager* game = nullptr;
};

// --- The countdown ---

TEST(HudCountdownText, TwoDigitsRoundedHalfAwayFromZero) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Two digits are a minimum width, not a limit, so 123.4 gives "123". Halves round away from
  // zero, 9.5 to "10" and -1.5 to "-02", while -0.4 becomes "00" without a minus sign.
  for (Case c : std::initializer_list<Case>{{10, "10"},
                                            {9.4f, "09"},
                                            {9.5f, "10"},
                                            {0.4f, "00"},
                                            {0.5f, "01"},
                                            {0, "00"},
                                            {-0.4f, "00"},
                                            {-1.5f, "-02"},
                                            {123.4f, "123"}})
    EXPECT_EQ(UIManager::FormatSeconds(c.seconds), c.text) << c.seconds;
}

TEST_F(HudTest, CountdownStartsWhenTheDeathPanelHasOpenedAndCountsInFrames) {
  load();
  EXPECT_EQ(label(hud->textTimeAfterDeath), "10");
  EXPECT_EQ(label(hud->textDeathCoinsRevive), "30");
  EXPECT_FALSE(hud->uiDeathHud->activeSelf()) << "hidden on creation";

  openDeathPanel();
  // Nine frames of 0.05 s stop short of the opening animation's hook; the two frames after the
  // checks pass it. The hook must therefore fire between 0.45 s and 0.55 s, and a retimed clip
  // would need new numbers here.
  run(0.45f);
  EXPECT_FALSE(hud->activeRessurectionClockTime) << "the opening has not reached its hooks yet";
  EXPECT_FLOAT_EQ(hud->afterDeathChooseTime, 10);
  run(0.1f);
  ASSERT_TRUE(hud->activeRessurectionClockTime) << "the opening animation starts the clock";
  EXPECT_EQ(hud->anTxTime->currentState(), "TextTimeEndAnim");

  // From here on every frame takes its time off the clock.
  float before = hud->afterDeathChooseTime;
  run(0.6f, 0.1f);
  EXPECT_NEAR(hud->afterDeathChooseTime, before - 0.6f, 1e-3f);
  // Writing the time directly avoids waiting for it. One frame of 0.1 s leaves 9.4, which shows
  // "09", and further down 0.5 becomes 0.4, which shows "00".
  hud->afterDeathChooseTime = 9.5f;
  step(0.1f);
  EXPECT_EQ(label(hud->textTimeAfterDeath), "09");
  hud->afterDeathChooseTime = 0.5f;
  step(0.1f);
  EXPECT_EQ(label(hud->textTimeAfterDeath), "00");
}

TEST_F(HudTest, CountdownIsHeldWhileTheSkipOfferIsShownOrTheTimeIsDisabled) {
  load();
  openDeathPanel();
  run(0.6f);
  ASSERT_TRUE(hud->activeRessurectionClockTime);
  run(1.0f, 0.1f);
  std::string shown = label(hud->textTimeAfterDeath);
  float left = hud->afterDeathChooseTime;

  // The pop-up's being active is enough to hold the clock; no call tells the countdown to stop.
  hud->popUpWatchAdsNextLevel->setActive(true);
  run(2.0f, 0.1f);
  EXPECT_FLOAT_EQ(hud->afterDeathChooseTime, left);
  EXPECT_EQ(label(hud->textTimeAfterDeath), shown);

  // The offer is hidden first, so that from here on the disabled time alone can be what holds the
  // clock.
  hud->popUpWatchAdsNextLevel->setActive(false);
  hud->SetActiveTime(false);
  run(1.0f, 0.1f);
  EXPECT_FLOAT_EQ(hud->afterDeathChooseTime, left);

  // The error pop-up's close control resumes it while the player is dead.
  hud->CloseAdFailedToLoadPopUp();
  // Despite its name the flag is true while the clock is allowed to run; the expiry test expects
  // false once the time is up.
  EXPECT_TRUE(hud->desabledTime);
  step(0.1f);
  EXPECT_LT(hud->afterDeathChooseTime, left);
}

TEST_F(HudTest, TimeAfterChoseZeroRestoresTheFullLength) {
  load();
  openDeathPanel();
  // Two seconds cover the opening, about half a second, and leave some 1.5 s of counting, enough
  // to bring the clock from 10 to below 9.
  run(2.0f, 0.1f);
  ASSERT_LT(hud->afterDeathChooseTime, 9);
  hud->TimeAfterChoseZero();
  EXPECT_FLOAT_EQ(hud->afterDeathChooseTime, 10);
  EXPECT_TRUE(hud->activeRessurectionClockTime) << "the clock's started flag stays";
}

TEST_F(HudTest, PitchFollowsTheSecondsLeftInBands) {
  load();
  struct Case {
    float secondsLeft;
    std::optional<float> pitch;  // none: left unchanged
  };
  // The whole seconds pin the upper edge of a band as inclusive: 8 already gives 1.1, while 8.01
  // changes nothing. There is a second gap above 3 up to and including 4, where the pitch also
  // stays as it was, and from 2 downwards, below zero too, it is 1.7.
  for (Case c : std::initializer_list<Case>{{9, std::nullopt},
                                            {8.01f, std::nullopt},
                                            {8, 1.1f},
                                            {7.5f, 1.1f},
                                            {7, 1.2f},
                                            {6, 1.3f},
                                            {5, 1.4f},
                                            {4.5f, 1.4f},
                                            {4, std::nullopt},
                                            {3.5f, std::nullopt},
                                            {3, 1.5f},
                                            {2.5f, 1.5f},
                                            {2, 1.7f},
                                            {0, 1.7f},
                                            {-1, 1.7f}}) {
    // Reset for each case, so that an unchanged pitch can be told from one left by the case
    // before; the expectation falls back to the same 0.5.
    hud->clockTimePitch = 0.5f;  // a value no band sets
    hud->afterDeathChooseTime = c.secondsLeft;
    hud->PitchTime();
    EXPECT_FLOAT_EQ(hud->clockTimePitch, c.pitch.value_or(0.5f)) << c.secondsLeft << " s left";
  }
}

TEST_F(HudTest, ThePitchIsSetOnEveryBeatOfTheRunningClock) {
  load();
  openDeathPanel();
  run(0.6f);
  // The clock passes 2 about 0.2 s into the run and ends near 1.1. A beat before that point would
  // set 1.5, so the 1.7 checked below has to come from a later one.
  hud->afterDeathChooseTime = 2.2f;
  run(1.1f, 0.05f);  // a full beat of the clock's animation passes
  EXPECT_FLOAT_EQ(hud->clockTimePitch, 1.7f);
}

// --- The death panel's buttons ---

TEST_F(HudTest, CoinReviveIsUsableExactlyWhenThePurseCoversThePrice) {
  struct Case {
    int purse;
    bool usable;
  };
  // 30 and 29 sit on either side of the price: a purse equal to the price is enough. Each round
  // loads a fresh scene and overwrites whatever purse the save file brought along.
  for (Case c : std::initializer_list<Case>{{30, true}, {29, false}, {500, true}, {0, false}}) {
    SCOPED_TRACE("purse " + std::to_string(c.purse));
    load("FasesOficiais - 1B", [&] { record().actualCoins = c.purse; });
    ASSERT_EQ(game->valorRevive, 30);
    openDeathPanel();
    run(0.6f);
    Button& coins = *hud->btCoinsRevive;
    Animator& coinsAnim = *hud->anBtCoinsRevive;
    EXPECT_EQ(coins.interactable, c.usable);
    // The animator is switched off together with the button, so its state is only worth checking
    // when the purse suffices. The ad button idles in both cases.
    EXPECT_EQ(coinsAnim.enabled(), c.usable);
    if (c.usable) {
      EXPECT_EQ(coinsAnim.currentState(), "ButtonCoinIdleEndGame");
    }
    EXPECT_EQ(hud->anBtAdsRevive->currentState(), "ButtonAdsEndGameIdle");
    EXPECT_EQ(control("HUD/Panels/DeathHud/Card/CoinsRevive")["interactable"], c.usable);
  }
}

TEST_F(HudTest, ExpiredCountdownAsksForTheRestartOnEveryFrame) {
  load();
  openDeathPanel();
  run(1.0f);
  ASSERT_TRUE(hud->activeRessurectionClockTime);
  ASSERT_FALSE(hud->goLoadScream->activeSelf()) << "the level's opening has uncovered it";
  // Less than one frame of 1/60 s, about 0.017, so the next step takes the clock to roughly
  // -0.007. That is why the check allows values below zero, and the label still rounds to "00".
  hud->afterDeathChooseTime = 0.01f;
  step();
  EXPECT_FALSE(hud->desabledTime);
  EXPECT_LE(hud->afterDeathChooseTime, 0);
  // The request made as the clock runs out takes a further frame to show on screen.
  step();
  // The give-up path shows the loading screen on its way back to sub-stage A...
  EXPECT_TRUE(hud->goLoadScream->activeSelf());
  EXPECT_EQ(hud->loadHudAnim->currentState(), "LoadAuto");
  // ...and it is asked for again on every frame while the clock stays at zero.
  for (int frame = 0; frame < 3; ++frame) {
    // Hiding the screen by hand makes its return proof of a new request; two frames are allowed,
    // as for the first one.
    hud->goLoadScream->setActive(false);
    step();
    step();
    EXPECT_TRUE(hud->goLoadScream->activeSelf()) << "frame " << frame;
  }
  EXPECT_EQ(label(hud->textTimeAfterDeath), "00");
}

// --- Sub-stage marker, win panel ---

TEST_F(HudTest, AnimLevelHudPlaysTheMarkerOfSubStagesOneToThreeOnly) {
  struct Case {
    int subStage;
    const char* state;
  };
  load();
  for (Case c : std::initializer_list<Case>{{1, "BGToggleSubFasesIdle1"},
                                            {2, "BGToggleSubFasesIdle2"},
                                            {3, "BGToggleSubFasesIdle3"},
                                            {0, "Idle"},
                                            {4, "Idle"}}) {
    // Puts the marker back to a neutral state, so sub-stages 0 and 4 pass only if the call plays
    // nothing, not because an earlier marker is still there.
    hud->markToggleAnim->play("Idle");
    game->intSubFases = static_cast<uint8_t>(c.subStage);
    hud->AnimLevelHud(0.3f);
    // The delay is 0.3 s: the first check falls at 0.2 s, the second at 0.4 s.
    run(0.2f);
    EXPECT_EQ(hud->markToggleAnim->currentState(), "Idle") << "not before the delay";
    run(0.2f);
    EXPECT_EQ(hud->markToggleAnim->currentState(), c.state) << "sub-stage " << c.subStage;
  }
}

TEST_F(HudTest, WinHudShowsThePanelAndLiftsTheTapGuardAfterTwoSeconds) {
  load();
  hud->WinHud();
  EXPECT_TRUE(hud->winHudArcade->activeInHierarchy());
  EXPECT_TRUE(hud->tapWin->activeInHierarchy());
  // Six frames of 0.3 s reach 1.8 s, with the guard still up; the seventh reaches 2.1 s and passes
  // the two seconds.
  run(1.8f, 0.3f);
  EXPECT_TRUE(hud->tapWin->activeSelf());
  run(0.3f, 0.3f);
  EXPECT_FALSE(hud->tapWin->activeSelf());
  EXPECT_TRUE(hud->winHudArcade->activeSelf());
}

TEST_F(HudTest, WinButtonsAnimateAndTheDoubleCoinsButtonLocksOncePaid) {
  load();
  hud->WinHud();
  hud->WinActiveAnimButton(true);
  // The ad button has to start its idle between 1.4 s and 1.6 s after the call, so both runs
  // depend on that delay.
  run(1.4f, 0.1f);
  EXPECT_EQ(hud->anWinButtonAds->currentState(), "Idle");
  run(0.2f, 0.1f);
  EXPECT_EQ(hud->anWinButtonAds->currentState(), "ButtonAdsEndGameIdle");
  EXPECT_TRUE(hud->btAdDoubleCoins->interactable);

  // The paid case takes effect inside the call: the checks follow without a frame in between.
  hud->WinActiveAnimButton(false);
  EXPECT_FALSE(hud->btAdDoubleCoins->interactable);
  EXPECT_EQ(hud->anWinButtonAds->currentState(), "ButtonCoinsE_AdsBlock");
  EXPECT_EQ(hud->anWinButtonNext->currentState(), "ButtonCoinIdleEndGame");
}

// --- Settings panel ---

TEST_F(HudTest, SettingsIndicatorsShowTheSavedSettings) {
  struct Case {
    bool sfx, vibration, shadows;
  };
  // No two columns hold the same sequence of values, so an indicator tied to the wrong setting
  // fails in at least one row. The battery pair follows the shadow setting.
  for (Case c : std::initializer_list<Case>{
           {true, true, true}, {false, true, false}, {true, false, false}, {false, false, true}}) {
    load("FasesOficiais - 1B", [&] {
      record().sfxActive = c.sfx;
      record().vibrationActive = c.vibration;
      record().shadowActive = c.shadows;
    });
    EXPECT_EQ(hud->goSfxEnabledOn->activeSelf(), c.sfx);
    EXPECT_EQ(hud->goSfxEnabledOff->activeSelf(), !c.sfx);
    EXPECT_EQ(hud->goVibrationEnabledOn->activeSelf(), c.vibration);
    EXPECT_EQ(hud->goVibrationEnabledOff->activeSelf(), !c.vibration);
    EXPECT_EQ(hud->goBaterryOn->activeSelf(), c.shadows);
    EXPECT_EQ(hud->goBaterryOff->activeSelf(), !c.shadows);
  }
}

TEST_F(HudTest, PaidSocialButtonsAreMarkedAndNeverUnmarked) {
  // The slots stand for first network, Instagran, Twitter and rate us, in that order, the same
  // order the settings test uses for its rewards.
  load("FasesOficiais - 1B", [&] { record().socialMidias = {false, true, false, true}; });
  Texture* paid = hud->spSocialMidiaModify;
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(hud->imSmFirstNetwork->sprite, nullptr);
  EXPECT_EQ(hud->imSmInstagran->sprite, paid);
  EXPECT_EQ(hud->imSmTwitter->sprite, nullptr);
  EXPECT_EQ(hud->imSmRateUs->sprite, paid);

  // Slot 0 is now paid and slot 1 no longer is. Refreshing adds the new mark but does not take the
  // old one away.
  record().socialMidias = {true, false, false, false};
  hud->SocialMediesEnabled();
  EXPECT_EQ(hud->imSmFirstNetwork->sprite, paid);
  EXPECT_EQ(hud->imSmInstagran->sprite, paid) << "a paid mark stays for the scene";
}

TEST_F(HudTest, SettingsPanelOpensFromTheBarAndItsTogglesFlipTheIndicators) {
  // Set explicitly so the tap below has an "on" switch to hit, whatever the default record says.
  load("FasesOficiais - 1B", [&] { record().vibrationActive = true; });
  SceneObject& window = at("Panels/Settings/Window");
  EXPECT_FALSE(window.activeInHierarchy());
  run(1.0f);  // the loading screen lifts and lets touches through
  tapControl("HUD/InGame/TopBar/Settings");
  run(0.3f);
  ASSERT_TRUE(window.activeInHierarchy());

  tapControl("HUD/Panels/Settings/Window/Card/Vibration/VibrationOn");
  EXPECT_FALSE(record().vibrationActive);
  EXPECT_FALSE(hud->goVibrationEnabledOn->activeSelf());
  EXPECT_TRUE(hud->goVibrationEnabledOff->activeSelf());

  EXPECT_EQ(control("HUD/Panels/Settings/Window/Card/Sound/SfxOn")["interactable"], false)
      << "the sound switch waits for the sound manager";

  tapControl("HUD/Panels/Settings/Window/Card/Close");
  run(0.1f);
  EXPECT_FALSE(window.activeInHierarchy());
}

// --- Pop-ups ---

TEST_F(HudTest, LoadingPopUpOpenedAndClosedInOneFrameStaysClosed) {
  load();
  // The two calls only queue their work. At the next drain they run in the order they were made,
  // so the closing one has the last word and the timer is left off as well.
  hud->ShowPopupAdLoading(true);
  hud->ShowPopupAdLoading(false);
  EXPECT_FALSE(hud->popUpAdLoading->activeSelf()) << "nothing happens before the drain";
  step();
  EXPECT_FALSE(hud->popUpAdLoading->activeSelf());
  EXPECT_FALSE(hud->popUpAdLoadingButton->activeSelf());
  EXPECT_FALSE(hud->popUpAdLoadingTimerEnabled);
}

TEST_F(HudTest, LoadingPopUpShowsItsCancelButtonAfterTheConfiguredPhysicsTime) {
  load();
  ASSERT_FLOAT_EQ(hud->timeToShowCloseButton, 3);
  hud->ShowPopupAdLoading(true);
  step();
  ASSERT_TRUE(hud->popUpAdLoading->activeInHierarchy());
  EXPECT_FALSE(hud->popUpAdLoadingButton->activeSelf());
  // With the first step the pop-up has been open for about 2.8 s, short of the configured 3; the
  // next run takes it to about 3.2 s. The button's arrival also stops the timer.
  run(2.8f, 0.1f);
  EXPECT_FALSE(hud->popUpAdLoadingButton->activeSelf());
  run(0.4f, 0.1f);
  EXPECT_TRUE(hud->popUpAdLoadingButton->activeInHierarchy());
  EXPECT_FALSE(hud->popUpAdLoadingTimerEnabled);

  // An ad that arrives hides the button again; the cancel control closes the pop-up.
  hud->SetLoadingAdCancelButtonActive(false);
  step();
  EXPECT_FALSE(hud->popUpAdLoadingButton->activeSelf());
  // Shown again through the queue, because a hidden control could not be tapped.
  hud->SetLoadingAdCancelButtonActive(true);
  step();
  run(1.0f);
  tapControl("HUD/Panels/PopUps/AdLoading/Box/Cancel");
  run(0.1f);
  EXPECT_FALSE(hud->popUpAdLoading->activeSelf());
}

TEST_F(HudTest, QueuedPopUpOperationsFromAnotherThreadRunAtTheNextDrain) {
  load();
  // Stands in for an ad callback arriving on a foreign thread. The join makes sure all three jobs
  // are queued before the checks, which then find the HUD untouched until the next frame drains
  // them.
  std::thread network([this] {
    hud->ShowPopupAdErrorMessage(true, "No fill");
    hud->DisableAdButtons();
    hud->SetLoadingAdCancelButtonActive(true);
  });
  network.join();
  EXPECT_FALSE(hud->popUpAdErrorMessage->activeSelf());
  EXPECT_TRUE(hud->btAdRessurection->interactable);
  step();
  EXPECT_TRUE(hud->popUpAdErrorMessage->activeInHierarchy());
  // The message text is reached by position, the third child of the second child, so reordering
  // the pop-up's children in the template breaks this lookup.
  EXPECT_EQ(hud->popUpAdErrorMessage->child(1)->child(2)->getComponent<Text>()->text, "No fill");
  EXPECT_FALSE(hud->btAdRessurection->interactable);
  EXPECT_FALSE(hud->btAdDoubleCoins->interactable);
  EXPECT_TRUE(hud->popUpAdLoadingButton->activeSelf());

  hud->ShowPopupAdErrorMessage(false);
  step();
  EXPECT_FALSE(hud->popUpAdErrorMessage->activeSelf());
}

// --- Loading screen ---

TEST_F(HudTest, LoadingScreenUncoversTheLevelThenLoadAutoSavesAndCovers) {
  load();
  SceneObject& screen = *hud->goLoadScream;
  ASSERT_EQ(hud->loadHudAnim.get(), screen.getComponent<Animator>());
  EXPECT_EQ(hud->loadHudAnim->currentState(), "LoadDownBeginAnim");
  EXPECT_TRUE(screen.activeSelf());
  run(1.0f);
  EXPECT_FALSE(screen.activeSelf()) << "the opening hides the loading screen when done";

  fs::path save = dataDir / "barnslide-save.json";
  record().actualCoins = 777;
  // The opening has just hidden the screen, so it is shown again before its animator is asked to
  // play.
  screen.setActive(true);
  hud->loadHudAnim->play("LoadAuto");
  // Long enough for the clip to reach its save event and finish covering the view. The purse of
  // 777 was changed in memory only, so finding it in the file shows that the event wrote the
  // record.
  run(0.45f);
  ASSERT_TRUE(fs::exists(save));
  std::ifstream in(save);
  EXPECT_EQ(nlohmann::json::parse(in)["actualCoins"], 777) << "the LoadAuto event saved the record";
  EXPECT_TRUE(screen.activeSelf());
  EXPECT_FLOAT_EQ(screen.getComponent<Image>()->color.a, 1) << "it ends covering the view";
}

// --- The template as a player sees it ---

TEST_F(HudTest, EveryLabelRendersWithItsAccents) {
  load();
  // Open everything once so that every label is laid out.
  for (SceneObject* o :
       {hud->winHudArcade.get(), hud->uiDeathHud.get(), hud->popUpEndGame.get(),
        hud->popUpAdErrorMessage.get(), &at("Panels/Settings/Window"), &at("Panels/Shop/Window")})
    o->setActive(true);
  // Puts accented text into a message label, and the step after it gives the newly opened labels a
  // layout to inspect.
  hud->ConfigLevelMessage("Fase 9 não existe");
  step();
  std::vector<Text*> texts;
  hud->object().getComponentsInChildren(texts, true);
  // Guards against a search that finds few labels or none, which would let the loop pass without
  // testing anything.
  ASSERT_GT(texts.size(), 60u);
  for (Text* t : texts) {
    // Labels still hidden, or without text, have no current layout to judge.
    if (!t->object().activeInHierarchy() || t->text.empty()) continue;
    if (!t->lastAtlas()) GTEST_SKIP() << "no system font installed";
    EXPECT_EQ(t->lastLayout().missingGlyphs, 0) << t->object().path() << ": " << t->text;
  }
}

TEST_F(HudTest, EveryAnimationStateFindsItsTargetsAndItsEventsAReceiver) {
  load();
  std::vector<Animator*> animators;
  hud->object().getComponentsInChildren(animators, true);
  ASSERT_GE(animators.size(), 12u);
  // Cleared after loading so that only warnings raised while the states play are counted.
  Log::global().clear();
  for (Animator* animator : animators) {
    ASSERT_NE(animator->controller, nullptr) << animator->object().path();
    for (const AnimatorState& state : animator->controller->states) {
      // Repeated for each state, since a clip played earlier may have switched off the object or
      // one of its parents, and a hidden animator would not get through its clip.
      for (SceneObject* o = &animator->object(); o; o = o->parent()) o->setActive(true);
      animator->play(state.name, true);
      // Runs slightly past the end so that events on the last key fire too. A clip of 0.5 s gets
      // two frames of 0.3 s, and a state without a clip gets one.
      run((state.clip ? state.clip->duration : 0) + 0.1f, 0.3f);
    }
  }
  for (const LogLine& line : Log::global().lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
}

// The panels' buttons, tapped where a player would, take the level where they should.
TEST_F(HudTest, PanelButtonsLeadToTheirScenes) {
  struct Case {
    const char* control;
    bool deathPanel;  // else the win panel
    float wait;
    const char* scene;
    int purseAfter;  // as the next scene reads it from the save file
  };
  // Next and give-up keep the purse of 100. The coin revive costs 30 and reloads the same
  // sub-stage, so 70 must come back from the save file.
  for (Case c : std::initializer_list<Case>{
           {"HUD/Panels/WinHud/Card/Next", false, 0.6f, "FasesOficiais - 1C", 100},
           {"HUD/Panels/DeathHud/Card/GiveUp", true, 0.6f, "FasesOficiais - 1A", 100},
           {"HUD/Panels/DeathHud/Card/CoinsRevive", true, 1.0f, "FasesOficiais - 1B", 70},
       }) {
    SCOPED_TRACE(c.control);
    load("FasesOficiais - 1B", [&] { record().actualCoins = 100; });
    run(1.0f, 0.25f);  // the loading screen lifts
    if (c.deathPanel)
      openDeathPanel();
    else
      hud->WinHud();
    run(2.1f, 0.3f);  // panels open; the win panel's tap guard goes
    // The revive leads to a scene of the same name, so the scene object is compared as well as the
    // name.
    Scene* before = &engine.activeScene();
    tapControl(c.control);
    step();
    // Checked before the wait, while the old scene and its HUD are still there.
    ASSERT_TRUE(hud->goLoadScream->activeSelf()) << "the loading screen covers the change";
    run(c.wait);
    ASSERT_NE(&engine.activeScene(), before);
    EXPECT_EQ(engine.activeScene().name(), c.scene);
    // The fixture's HUD and game pointers belong to the scene that is gone, so the new record is
    // read through the instance.
    ASSERT_TRUE(JsonLoad::instance);
    EXPECT_EQ(JsonLoad::instance->valores.actualCoins, c.purseAfter);
  }
}

}  // namespace
}  // namespace barn
