#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "mechanics/EspinhosPassagem.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/LevelRun.h"

namespace barn {
namespace {

// The game's spike traps on level 1A. Frames of a quarter second add up exactly, so the
// trap's stop watch lands on its limits.
class SpikeTrapTest : public LevelRun {
 protected:
  static constexpr float kQuarter = 0.25f;

  // A trap out of the animal's way, armed by hand.
  EspinhosPassagem& armedTrap(const std::string& templatePath = "templates/devices/SpikeTrap.json") {
    load();
    begin();
    trapObject = &place(templatePath, {1, 0, 11});
    trap = trapObject->getComponent<EspinhosPassagem>();
    trap->timeEspinho = 1.0f;
    trap->timeReturn = 2.0f;
    engine.frame(kFrame);  // its first frame: idle
    trap->active = true;
    return *trap;
  }
  std::string state() { return trap->myAnim->currentState(); }
  bool spikesDeadly() { return trapObject->find("Damage")->activeSelf(); }

  SceneObject* trapObject = nullptr;
  EspinhosPassagem* trap = nullptr;
};

TEST_F(SpikeTrapTest, WarnsThenIsOutFromTheFirstSecondUntilPastTheSecondThenGoesBack) {
  struct Case {
    const char* templatePath;
    const char* out;
    const char* back;
  };
  for (Case c :
       {Case{"templates/devices/SpikeTrap.json", "EspinhoSaindo", "EspinhoVoltando"},
        Case{"templates/devices/SpikeTrapWall.json", "EspinhosSaindoBaixo", "EspinhoVoltandoBaixo"}}) {
    SCOPED_TRACE(c.templatePath);
    armedTrap(c.templatePath);
    ASSERT_TRUE(SoundManager::instance);
    const AudioSource& upSound = *SoundManager::instance->asSpykeUp;
    const AudioSource& downSound = *SoundManager::instance->asSpykeDown;
    const uint64_t ups = upSound.playCount(), downs = downSound.playCount();
    struct Step {
      float stopWatch;  // after that many quarter seconds
      std::string state;
      bool deadly;
    };
    const std::vector<Step> steps = {
        {0.25f, "EspinhoPreSainda", false},
        {0.5f, "EspinhoPreSainda", false},
        {0.75f, "EspinhoPreSainda", false},
        {1.0f, c.out, true},
        {1.25f, c.out, true},
        {1.5f, c.out, true},
        {1.75f, c.out, true},
        {2.0f, c.out, true},    // at exactly the return time nothing changes
        {0.0f, c.back, false},  // the first frame past it: back in, the watch reset
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      engine.frame(kQuarter);
      SCOPED_TRACE("after " + std::to_string((i + 1) * 0.25) + " s");
      EXPECT_EQ(trap->stopWatch, steps[i].stopWatch);
      EXPECT_EQ(state(), steps[i].state);
      EXPECT_EQ(spikesDeadly(), steps[i].deadly);
    }
    EXPECT_FALSE(trap->active) << "the cycle is over";
    EXPECT_EQ(upSound.playCount(), ups + 1) << "the spikes sound once coming out";
    EXPECT_EQ(downSound.playCount(), downs + 1) << "and once going back";
    run(0.5f);
    EXPECT_EQ(state(), "Idle");
  }
}

TEST_F(SpikeTrapTest, TheWarningVibratesOnceWithTheLevelsLengthOrWithZeroWhenVibrationIsOff) {
  for (bool vibrationOn : {true, false}) {
    SCOPED_TRACE(vibrationOn ? "vibration on" : "vibration off");
    vibrations.clear();
    armedTrap();
    GameManager::instance->ConfigVibration(vibrationOn);
    const int64_t expected = vibrationOn ? GameManager::instance->setValorVibration : 0;
    engine.frame(0);  // a frame of no length starts the warning...
    engine.frame(0);  // ...and another one does not start it again
    run(0.5f);
    EXPECT_EQ(vibrations, std::vector<int64_t>{expected});
  }
}

TEST_F(SpikeTrapTest, PauseDoesNotHoldTheTrap) {
  armedTrap();
  GameManager::instance->pauseGame = true;
  for (int i = 0; i < 4; ++i) engine.frame(kQuarter);
  EXPECT_EQ(state(), "EspinhoSaindo");
}

TEST_F(SpikeTrapTest, TheEndOfTheLevelRetractsARunningTrapOncePerLoadAndFreezesIt) {
  armedTrap();
  for (int i = 0; i < 5; ++i) engine.frame(kQuarter);  // 1.25 s: out
  ASSERT_EQ(state(), "EspinhoSaindo");
  GameManager::instance->endGame = true;
  engine.frame(kQuarter);
  EXPECT_EQ(state(), "EspinhoVoltando");
  EXPECT_FALSE(spikesDeadly());
  EXPECT_FALSE(trap->active);
  EXPECT_FALSE(trap->endEspinho);
  EXPECT_EQ(trap->stopWatch, 1.25f) << "the time is kept";

  // The level goes on (a revive): armed again, it goes on from the kept time, out at once.
  GameManager::instance->endGame = false;
  run(0.5f);
  trap->active = true;
  engine.frame(kQuarter);
  EXPECT_EQ(trap->stopWatch, 1.5f);
  EXPECT_EQ(state(), "EspinhoSaindo");

  // A second end in the same load leaves the running trap out and frozen.
  GameManager::instance->endGame = true;
  for (int i = 0; i < 8; ++i) engine.frame(kQuarter);
  EXPECT_EQ(state(), "EspinhoSaindo");
  EXPECT_TRUE(trap->active);
  EXPECT_EQ(trap->stopWatch, 1.5f);
}

TEST_F(SpikeTrapTest, AnIdleTrapIgnoresTheEndOfTheLevel) {
  armedTrap();
  trap->active = false;
  GameManager::instance->endGame = true;
  run(0.5f);
  EXPECT_EQ(state(), "Idle");
  EXPECT_TRUE(trap->endEspinho);
}

// The animal running over a trap arms it and is long gone when the spikes come out; resting on
// one, it is killed by them. Passing a running trap again neither restarts nor lengthens it.
TEST_F(SpikeTrapTest, TheAnimalArmsTrapsOnItsWayAndDiesOnTheOneItRestsOn) {
  load();
  begin();
  EspinhosPassagem& passed =
      *place("templates/devices/SpikeTrap.json", {4, 0, 4}).getComponent<EspinhosPassagem>();
  EspinhosPassagem& restedOn =
      *place("templates/devices/SpikeTrap.json", {4, 0, 7}).getComponent<EspinhosPassagem>();
  run(0.1f);
  swipe("Up");
  ASSERT_EQ(animalCell().z, 7);
  EXPECT_TRUE(passed.active);
  EXPECT_TRUE(restedOn.active);
  EXPECT_FALSE(GameManager::instance->dead);
  for (float t = 0; t < 1.5f && !GameManager::instance->dead; t += kFrame) engine.frame(kFrame);
  EXPECT_TRUE(GameManager::instance->dead) << "the spikes came out under the animal";
  EXPECT_EQ(restedOn.myAnim->currentState(), "EspinhoVoltando") << "and went back at its death";
}

TEST_F(SpikeTrapTest, PassingARunningTrapAgainChangesNothing) {
  load();
  begin();
  EspinhosPassagem& passed =
      *place("templates/devices/SpikeTrap.json", {4, 0, 4}).getComponent<EspinhosPassagem>();
  passed.timeEspinho = 3;
  passed.timeReturn = 4;
  run(0.1f);
  swipe("Up");
  const float armedFor = passed.stopWatch;
  swipe("Down");
  EXPECT_TRUE(passed.active);
  EXPECT_GT(passed.stopWatch, armedFor) << "the same cycle runs on";
  EXPECT_EQ(passed.myAnim->currentState(), "EspinhoPreSainda");
  EXPECT_FALSE(GameManager::instance->dead);
}

}  // namespace
}  // namespace barn
