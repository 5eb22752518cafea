/*
 * Checks the level manager: scene names, stars, coins, revives, settings, hard mode and saved
 * progress. startLevel puts a save component, a light and a configured manager into a scene, makes
 * it current and runs one frame, so that start hooks have run before a test acts. Tests then call
 * the manager directly or by operation name and read the outcome from the save record, the shared
 * progress object, the light, the log and the list of scenes built. Scene loads come after a
 * delay, so tests run some frames before they look at that list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game_registration.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/device/Device.h"
#include "platform/reflect/OpArg.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"

namespace barn {
namespace {

// Level scenes by name, each holding a marker object with the scene's own name.
class RecordingScenes : public SceneSource {
 public:
  // This is the build list the engine checks names against. The first level is absent, and the
  // hard mode test adds it when it needs it.
  std::vector<std::string> names = {"FasesOficiais - 2A", "FasesOficiais - 2B", "FasesOficiais - 2C",
                                    "FasesOficiais - 3A", "Final Scene",        "Menu"};
  // Names in the order they were loaded; an empty list means that no load got as far as building a
  // scene.
  std::vector<std::string> built;
  const std::vector<std::string>& buildList() const override { return names; }
  std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) override {
    built.push_back(name);
    auto scene = std::make_unique<Scene>(engine, name);
    scene->createObject("Loaded " + name);
    return scene;
  }
};

EngineSettings developerSettings() {
  EngineSettings settings;
  settings.developer = true;
  return settings;
}

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    Log::global().clear();
    registerAllTypes(TypeRegistry::global());
    // The test's name is part of the folder, so tests do not read each other's save file. Anything
    // left by a broken-off run is removed before the storage is set up.
    folder = std::filesystem::temp_directory_path() /
             ("barnslide-gm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    engine.addSystem<Storage>(folder);
    engine.addSystem<Device>(engine);
    engine.setSceneSource(&scenes);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A level scene: the save component, the light, and the level manager configured by `setUp`.
  GameManager& startLevel(int level, int subStage,
                          const std::function<void(GameManager&, Scene&)>& configure = {}) {
    auto scene = std::make_unique<Scene>(engine, "Level");
    // The first root in the scene, and so created before the manager, because roots are created in
    // the order they were added.
    scene->createObject("Save").addComponent<JsonLoad>();
    light = &scene->createObject("Directional Light").addComponent<Light>();
    SceneObject& managerObject = scene->createObject("GameManager");
    // The manager is filled in while inactive, so its hooks first run with level, sub-stage,
    // prices and progress object in place.
    managerObject.setActive(false);
    GameManager& manager = managerObject.addComponent<GameManager>();
    manager.actualLevel = level;
    manager.intSubFases = static_cast<uint8_t>(subStage);
    manager.valorReviveB = 50;
    manager.valorReviveC = 80;
    manager.soLogoHoofrun = &progress;
    // Runs after the defaults above, so a test can replace any of them, and before the manager is
    // switched on.
    if (configure) configure(manager, *scene);
    managerObject.setActive(true);
    engine.setActiveScene(std::move(scene));
    engine.frame(1.0f / 60);
    return manager;
  }
  // Steps at 60 frames per second until the time is used up, so it may run past the given time by
  // up to a frame.
  void runSeconds(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Looks the record up on each call. Each scene brings its own JsonLoad, so a reference kept from
  // before a load would point into the old scene.
  Valores& record() { return JsonLoad::instance->valores; }

  std::filesystem::path folder;
  RecordingScenes scenes;
  SOLogoHoofrun progress;
  // Declared after scenes and progress, which the engine and the manager point to, so that it is
  // destroyed before them.
  Engine engine{developerSettings()};
  Light* light = nullptr;
};

struct NamesCase {
  int level, subStage;
  const char *actual, *next, *reload;
  int revive;
};

class SceneNamesTest : public GameManagerTest, public ::testing::WithParamInterface<NamesCase> {};

// Sub-stages 1 to 3 become the letters A to C, and after C comes A of the next level: level 9,
// sub-stage 3 leads to 10A. The reload name is sub-stage A of the same level in each case.
// Sub-stage 0 leaves the current and next names empty. Reviving costs nothing in A, 50 in B and 80
// in C, the prices set by startLevel.
TEST_P(SceneNamesTest, NamesAndRevivePriceComeFromLevelAndSubStage) {
  const NamesCase& c = GetParam();
  GameManager& manager = startLevel(c.level, c.subStage);
  EXPECT_EQ(manager.actualScene, c.actual);
  EXPECT_EQ(manager.nextScene, c.next);
  EXPECT_EQ(manager.reloadFase, c.reload);
  EXPECT_EQ(manager.valorRevive, c.revive);
}

INSTANTIATE_TEST_SUITE_P(
    SubStages, SceneNamesTest,
    ::testing::Values(NamesCase{9, 3, "FasesOficiais - 9C", "FasesOficiais - 10A", "FasesOficiais - 9A", 80},
                      NamesCase{2, 1, "FasesOficiais - 2A", "FasesOficiais - 2B", "FasesOficiais - 2A", 0},
                      NamesCase{2, 2, "FasesOficiais - 2B", "FasesOficiais - 2C", "FasesOficiais - 2A", 50},
                      NamesCase{4, 0, "", "", "FasesOficiais - 4A", 0}));

// The limits are thirds in whole numbers. With 7 coins a third is 2, so 2 coins earn two stars and
// 4 earn three, where exact thirds would ask for 5. A level without coins gives three stars.
TEST_F(GameManagerTest, StarsFollowThirdsOfTheScenesCoins) {
  GameManager& manager = startLevel(1, 1);
  struct Case {
    int all, collected, stars;
  };
  for (Case c :
       {Case{7, 1, 1}, {7, 2, 2}, {7, 3, 2}, {7, 4, 3}, {7, 7, 3}, {0, 0, 3}, {9, 2, 1}, {9, 6, 3}}) {
    manager.allCoinsInLevel = c.all;
    manager.actualCoinsInLevel = c.collected;
    manager.FinalStarsCoins();
    EXPECT_EQ(manager.allStarsLevel, c.stars) << c.collected << " of " << c.all;
    EXPECT_TRUE(Log::global().contains("Stars: " + std::to_string(c.stars)));
  }
}

// One coin short of the price of 50 changes nothing. The exact price is taken at once and the
// progress object is marked with level 2, while the scene load follows later.
TEST_F(GameManagerTest, PayingTheRevivePriceReloadsTheSubStageAfterADelay) {
  GameManager& manager = startLevel(2, 2);
  record().actualCoins = 49;
  manager.AfterDeathSelectPay();
  runSeconds(1.0f);
  EXPECT_TRUE(scenes.built.empty());
  EXPECT_EQ(record().actualCoins, 49);

  record().actualCoins = 50;
  manager.AfterDeathSelectPay();
  EXPECT_EQ(record().actualCoins, 0);
  EXPECT_TRUE(progress.boolNextLevel);
  EXPECT_EQ(progress.lockedLevel, 2);
  // Nothing may be built after 0.7 s and the scene must be there after another 0.2 s, so the delay
  // lies between the two. Unlike giving up, paying returns to sub-stage B, not A.
  runSeconds(0.7f);
  EXPECT_TRUE(scenes.built.empty());
  runSeconds(0.2f);
  EXPECT_EQ(scenes.built, (std::vector<std::string>{"FasesOficiais - 2B"}));
}

TEST_F(GameManagerTest, GivingUpRestartsAtSubStageAAndClearsTheContinueMark) {
  GameManager& manager = startLevel(2, 3);
  // Set by hand so that the check below sees it being cleared.
  progress.boolNextLevel = true;
  // The argument is the delay in seconds, and the 0.5 s of frames below runs past it.
  manager.AfterDeathSelectX(0.4f);
  EXPECT_FALSE(progress.boolNextLevel);
  runSeconds(0.5f);
  EXPECT_EQ(scenes.built, (std::vector<std::string>{"FasesOficiais - 2A"}));
}

// With both flags set, NextScene logs its end message once and loads nothing. The 1 s of frames is
// twice what the next test needs to see an ordinary load.
TEST_F(GameManagerTest, NextSceneOfTheLastLevelShowsTheEndInsteadOfLoading) {
  GameManager& manager = startLevel(3, 3, [](GameManager& m, Scene&) {
    m.lastLevel = true;
    m.lastLevelGame = true;
  });
  manager.NextScene();
  runSeconds(1.0f);
  EXPECT_TRUE(scenes.built.empty());
  EXPECT_EQ(Log::global().count("UimanagerLastFase"), 1);
}

TEST_F(GameManagerTest, NextSceneFollowsTheSubStageOrder) {
  GameManager& manager = startLevel(2, 3);
  manager.NextScene();
  runSeconds(0.5f);
  EXPECT_EQ(scenes.built, (std::vector<std::string>{"FasesOficiais - 3A"}));
}

// A name has to match an entry of the build list before a scene is built from it, so neither a
// file path nor a well-formed name of a level that is not listed gets through.
TEST_F(GameManagerTest, ScenesOutsideTheBuildListAreRefused) {
  GameManager& manager = startLevel(2, 1);
  manager.LoadScene("../../etc/passwd");
  manager.LoadScene("FasesOficiais - 99A");
  runSeconds(0.1f);
  EXPECT_TRUE(scenes.built.empty());
  EXPECT_TRUE(Log::global().contains("not in the build list"));
}

// True stands for shadows on and 60 frames per second; false turns shadows off and lowers the
// target to 40.
TEST_F(GameManagerTest, BatterySettingSetsShadowsAndFrameRate) {
  GameManager& manager = startLevel(1, 1);
  manager.ConfigBaterry(false);
  EXPECT_EQ(light->shadows, ShadowMode::None);
  EXPECT_EQ(engine.time().targetFrameRate, 40);
  manager.ConfigBaterry(true);
  EXPECT_EQ(light->shadows, ShadowMode::Soft);
  EXPECT_EQ(engine.time().targetFrameRate, 60);
}

// The settings screen's controls call these by name; each applies the record at once.
TEST_F(GameManagerTest, SettingsControlsApplyTheRecordByName) {
  GameManager& manager = startLevel(1, 1, [](GameManager& m, Scene&) { m.setValorVibration = 40; });
  struct Case {
    const char* operation;
    OpArg argument;
    bool vibrationInRecord, shadowsInRecord;
    int vibration;
    ShadowMode shadows;
    int frameRate;
  };
  // The rows run in order on one manager, so each also expects what earlier rows left behind: the
  // third touches vibration alone and still finds no shadows and 40 frames per second from the
  // second. Operations beginning with Start read the record, while those beginning with Config use
  // their argument, as in the fourth row, where true gives 40 although the record says false. The
  // vibration flag in the record follows that argument.
  for (const Case& c : {Case{"StartVibrationValor", {}, true, true, 40, ShadowMode::Soft, 60},
                        Case{"StartBaterry", {}, true, false, 40, ShadowMode::None, 40},
                        Case{"StartVibrationValor", {}, false, false, 0, ShadowMode::None, 40},
                        Case{"ConfigVibration", true, false, false, 40, ShadowMode::None, 40},
                        Case{"ConfigBaterry", true, true, false, 40, ShadowMode::Soft, 60},
                        Case{"ConfigVibration", false, true, true, 0, ShadowMode::Soft, 60}}) {
    SCOPED_TRACE(c.operation);
    record().vibrationActive = c.vibrationInRecord;
    record().shadowActive = c.shadowsInRecord;
    ASSERT_TRUE(manager.typeInfo()->invoke(manager, c.operation, c.argument));
    EXPECT_EQ(manager.valorVibration, c.vibration);
    EXPECT_EQ(record().vibrationActive, c.vibration != 0);
    EXPECT_EQ(light->shadows, c.shadows);
    EXPECT_EQ(engine.time().targetFrameRate, c.frameRate);
  }
}

TEST_F(GameManagerTest, HardModeObjectsFollowTheDifficulty) {
  for (int difficulty : {0, 1}) {
    // Each scene reads the record from the save file: store the difficulty there first.
    startLevel(1, 1);
    record().dificuty = difficulty;
    JsonLoad::instance->SaveDados();
    // Dropped here so that the counts below cover the second scene alone, not the one that stored
    // the difficulty.
    Log::global().clear();
    SceneObject* hardObject = nullptr;
    startLevel(1, 1, [&](GameManager& m, Scene& scene) {
      hardObject = &scene.createObject("Hard only");
      m.objectsActive = {Ref<SceneObject>(hardObject)};
    });
    EXPECT_EQ(hardObject->activeSelf(), difficulty == 1);
    EXPECT_EQ(Log::global().count("Entrou no if"), 1);
    EXPECT_EQ(Log::global().count(difficulty == 0 ? "Entrou no for 0 " : "Entrou no switch"), 1);
  }
}

TEST_F(GameManagerTest, F7ClearsTheSocialRewardsInMemory) {
  startLevel(1, 1);
  record().socialMidias = {true, true, false, true};
  // Sends the key press in the first frame it feeds and nothing afterwards.
  struct OneKey : InputSource {
    void feed(uint64_t, Input& input) override {
      if (!fed) input.feedKeyDown("F7");
      fed = true;
    }
    bool fed = false;
  } source;
  engine.setInputSource(&source);
  engine.frame(1.0f / 60);
  // The source is a local object and the engine holds a plain pointer to it, so it is detached
  // before the test ends.
  engine.setInputSource(nullptr);
  EXPECT_EQ(record().socialMidias, (std::vector<bool>{false, false, false, false}));
  EXPECT_GE(Log::global().count("Zerou"), 1);
}

// Hard mode restarts the game from its first level: the record changes only when that level can
// open, or the player would play on here with a difficulty and progress that do not match.
TEST_F(GameManagerTest, ActiveHardChangesTheRecordOnlyWhenTheFirstLevelCanOpen) {
  // The first pass runs without the scene "FasesOficiais - 1A", the second with it. Level 3,
  // difficulty 0 and a collected coin all differ from a fresh hard game, so any change to them
  // shows.
  for (bool firstLevelExists : {false, true}) {
    if (firstLevelExists) scenes.names.push_back("FasesOficiais - 1A");
    startLevel(3, 2);
    record().actualLevel = 3;
    record().dificuty = 0;
    progress.countCoinslv1[0] = true;
    GameManager::instance->ActiveHard(true);
    EXPECT_EQ(record().dificuty, firstLevelExists ? 1 : 0) << firstLevelExists;
    EXPECT_EQ(record().actualLevel, firstLevelExists ? 1 : 3) << firstLevelExists;
    EXPECT_EQ(progress.countCoinslv1[0], !firstLevelExists) << firstLevelExists;
    // Gives the delayed load time to happen. Without the first level, the scene built by
    // startLevel must still be the active one.
    runSeconds(1.0f);
    EXPECT_EQ(engine.activeScene().name(), firstLevelExists ? "FasesOficiais - 1A" : "Level");
  }
}

// A full purse stays full: every way of adding coins stops at the largest value, and the save file
// holds it, never a wrapped negative purse.
TEST_F(GameManagerTest, AFullPurseStaysFullWhateverAddsToIt) {
  // Each case starts one coin below this value, so a single coin just reaches it and any larger
  // sum would overflow without a limit.
  constexpr int32_t kFull = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* what;
    std::function<void(GameManager&)> add;
  };
  const Case cases[] = {
      {"a coin", [](GameManager& m) { m.CoinsAdd(1); }},
      {"a five-coin pickup", [](GameManager& m) { m.CoinsAdd(5); }},
      {"a social reward", [](GameManager& m) { m.CoinsInSocialMedia(1); }},
      {"doubling",
       [](GameManager& m) {
         m.allCoinsInLevel = 7;
         m.DoubleCoins();
       }},
  };
  for (const Case& c : cases) {
    GameManager& manager = startLevel(4, 3);
    // The new scene reads the save written by the previous case, so purse and reward marks are set
    // afresh. A reward already marked would pay nothing.
    record().actualCoins = kFull - 1;
    record().socialMidias = {false, false, false, false};
    c.add(manager);
    EXPECT_EQ(record().actualCoins, kFull) << c.what;
    // Winning writes the save file, so the full purse can be checked there as well as in memory.
    manager.WinGame();
    std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
    ASSERT_TRUE(saved) << c.what;
    EXPECT_NE(saved->find("\"actualCoins\": 2147483647"), std::string::npos) << c.what;
  }
}

// Rewards are numbered from 1: number 2 marks the second entry and adds 100 coins, from 5 to 105.
// Asking again, or asking for number 7 when there are four entries, changes nothing.
TEST_F(GameManagerTest, SocialRewardsPayOnce) {
  GameManager& manager = startLevel(1, 1);
  record().actualCoins = 5;
  manager.CoinsInSocialMedia(2);
  EXPECT_EQ(record().actualCoins, 105);
  manager.CoinsInSocialMedia(2);
  manager.CoinsInSocialMedia(7);
  EXPECT_EQ(record().actualCoins, 105);
  EXPECT_EQ(record().socialMidias, (std::vector<bool>{false, true, false, false}));
}

// After the third sub-stage of level 4 the stored level is 5. The test reads the file, not the
// record, so it also shows that WinGame saves at once.
TEST_F(GameManagerTest, WinningSubStageThreeStoresTheNextLevel) {
  GameManager& manager = startLevel(4, 3);
  manager.WinGame();
  EXPECT_TRUE(manager.endGame);
  std::optional<std::string> saved = engine.system<Storage>()->readAllText("barnslide-save.json");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"actualLevel\": 5"), std::string::npos) << *saved;
}

}  // namespace
}  // namespace barn
