#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "mechanics/TimeCompeticao.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

constexpr float kFrame = 0.02f;

// The game's clock template, made in the real level "FasesOficiais - 1A" as a scene holding it
// would make it (the pig starts at (4, 2), spikes lie at (1, 2): a swipe left dies there).
class TimeCompeticaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "clock");
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    engine.setInputSource(&input);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // The scene makes its clock: a copy of the template among the scene's roots.
  TimeCompeticao* sceneMakesClock() {
    SceneObject& holder = engine.activeScene().createObject("Clock holder");
    holder.setActive(false);
    SceneObject& copy = instantiate(
        engine.system<AssetStore>()->get<ObjectTemplate>("templates/hud/TimeCompeticao.json"), &holder);
    copy.setParent(nullptr);
    holder.destroy();
    return copy.getComponent<TimeCompeticao>();
  }
  void run(float seconds, float frame = kFrame) {
    for (float t = 0; t < seconds - 1e-4f; t += frame) engine.frame(frame);
  }
  std::string clockLabel() const { return TimeCompeticao::instance->txTime->text; }
  std::string deathLabel() const { return TimeCompeticao::instance->txDeath->text; }
  size_t clocks() {
    std::vector<TimeCompeticao*> found;
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
      for (auto& root : scene->roots()) root->getComponentsInChildren(found, true);
    return found.size();
  }

  Engine engine;
  std::filesystem::path dataDir;
  ScriptedPlayer input;
};

TEST_F(TimeCompeticaoTest, ItsLabelsReadAsTheCompetitionShowsThem) {
  struct Case {
    float minute;
    float seconds;
    const char* label;
  };
  for (Case c :
       {Case{0, 0, "00:00"}, Case{3, 7, "03:07"}, Case{12, 45, "12:45"}, Case{9, 5, "09:05"},
        Case{10, 0, "10:00"}, Case{0, 6.5f, "00:07"}, Case{1, 58.4f, "01:58"}, Case{0, 58.6f, "00:59"}})
    EXPECT_EQ(TimeCompeticao::ClockText(c.minute, c.seconds), c.label) << c.minute << " " << c.seconds;
  EXPECT_EQ(TimeCompeticao::DeathText(3), "Death: 3");
}

TEST_F(TimeCompeticaoTest, TheClockStartsAfterThreeSecondsAndCountsAFixedStepPerFrame) {
  TimeCompeticao* clock = sceneMakesClock();
  ASSERT_EQ(TimeCompeticao::instance.get(), clock);
  EXPECT_EQ(clockLabel(), "00:00");
  EXPECT_EQ(deathLabel(), "Death: 0");
  run(2.9f);
  EXPECT_FALSE(clock->activeTime);
  EXPECT_EQ(clockLabel(), "00:00");
  run(0.1f);
  ASSERT_TRUE(clock->activeTime);
  // Sixty frames of 1/60 s: a fixed step of 0.02 s each, 1.2 s on the clock.
  const float before = clock->seconds;
  run(1, 1.0f / 60);
  EXPECT_NEAR(clock->seconds - before, 1.2f, 1e-3f);
}

// The running clock's label one frame after the given time, and past fifty-nine seconds the next
// minute starting at zero.
TEST_F(TimeCompeticaoTest, TheRunningClockShowsItsTimeAndPastFiftyNineSecondsTheNextMinuteStartsAtZero) {
  TimeCompeticao* clock = sceneMakesClock();
  run(3.02f);
  ASSERT_TRUE(clock->activeTime);
  struct Case {
    float minute;
    float seconds;
    const char* label;
    float secondsAfter;
  };
  for (Case c : {Case{3, 6.98f, "03:07", 7}, Case{12, 44.98f, "12:45", 45}, Case{0, 58.99f, "01:00", 0},
                 Case{9, 58.99f, "10:00", 0}, Case{8, 58.99f, "09:00", 0}}) {
    SCOPED_TRACE(c.label);
    clock->minute = c.minute;
    clock->seconds = c.seconds;
    engine.frame(kFrame);
    EXPECT_EQ(clockLabel(), c.label);
    EXPECT_NEAR(clock->seconds, c.secondsAfter, 1e-4f);
  }
}

TEST_F(TimeCompeticaoTest, PauseTimeCompetitionStopsTheClockAndActiveTimeRestartsIt) {
  TimeCompeticao* clock = sceneMakesClock();
  run(3.5f);
  GameManager::instance->PauseTimeCompetition();
  const float stopped = clock->seconds;
  run(1);
  EXPECT_EQ(clock->seconds, stopped);
  clock->ActiveTime(true);
  run(1);
  EXPECT_GT(clock->seconds, stopped);
}

// Five deaths on the spikes, the level starting over after each: the clock runs on across the
// reloads, each visit's scene makes a clock again, and only the first one stays and counts.
TEST_F(TimeCompeticaoTest, FiveHazardDeathsAcrossReloadsReadDeathFiveOnTheOneClock) {
  TimeCompeticao* first = sceneMakesClock();
  for (int death = 1; death <= 5; ++death) {
    SCOPED_TRACE("death " + std::to_string(death));
    run(1);  // the loading screen lifts
    input.keys.push_back("Left");
    run(0.8f);
    ASSERT_TRUE(GameManager::instance->dead);
    EXPECT_EQ(deathLabel(), "Death: " + std::to_string(death));
    run(2);  // the level starts over at sub-stage A
    ASSERT_FALSE(GameManager::instance->dead);
    sceneMakesClock();
    engine.frame(kFrame);
    EXPECT_EQ(clocks(), 1u);
    EXPECT_EQ(TimeCompeticao::instance.get(), first);
  }
  EXPECT_EQ(first->death, 5);
  EXPECT_GT(first->seconds + 60 * first->minute, 10) << "it ran on across the reloads";
  EXPECT_EQ(engine.find("Time Competition")->scene(), &engine.persistentScene());
}

// The competition starts with the alien levels: 18A makes the clock, and it runs on, alone, when
// 18A is played again and through the sub-stages after it.
TEST_F(TimeCompeticaoTest, LevelEighteenAStartsTheOneClockOfTheCompetition) {
  EXPECT_FALSE(TimeCompeticao::instance) << "the levels before 18 run without a clock";
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 18A"));
  engine.frame(kFrame);
  TimeCompeticao* clock = TimeCompeticao::instance.get();
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->object().scene(), &engine.persistentScene());
  EXPECT_TRUE(clock->txTime->object().activeInHierarchy());
  EXPECT_TRUE(clock->txDeath->object().activeInHierarchy());
  EXPECT_EQ(clockLabel(), "00:00");
  run(4);
  const float ran = clock->seconds;
  EXPECT_GT(ran, 0);
  for (const char* scene : {"FasesOficiais - 18A", "FasesOficiais - 18B"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine.loadSceneNow(scene));
    run(0.5f);
    EXPECT_EQ(clocks(), 1u);
    EXPECT_EQ(TimeCompeticao::instance.get(), clock);
    EXPECT_GT(clock->seconds, ran) << "the clock ran on across the load";
  }
}

TEST_F(TimeCompeticaoTest, ALabelThatIsGoneIsSkipped) {
  TimeCompeticao* clock = sceneMakesClock();
  run(3.1f);
  clock->txTime->object().destroy();
  clock->txDeath->object().destroy();
  run(0.2f);
  clock->DeathPlusPlus();
  EXPECT_EQ(clock->death, 1);
  EXPECT_TRUE(clock->activeTime);
}

}  // namespace
}  // namespace barn
