/*
 * Checks analytics at two levels: the JSON-lines client by itself in a temporary folder, and the
 * game's own reporting while real level scenes run headlessly. The level tests either read the
 * written file back or put a recording client in its place. That recorder copies the level in
 * memory and the save file's text during the event call, which lets a test judge afterwards what
 * had already happened at that moment. Frames are stepped by hand, so start-up and play move on
 * only when a test asks for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// Each line is parsed as a JSON document of its own, so a blank or half-written line throws and
// fails the test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> readLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Reduces each line to one word for order checks: an event becomes its own name, and another
// report keeps its kind. Every line must hold "report", because a const json object does not allow
// indexing a missing key.
std::vector<std::string> reports(const std::vector<nlohmann::json>& lines) {
  std::vector<std::string> kinds;
  for (const nlohmann::json& line : lines)
    kinds.push_back(line["report"] == "event" ? line["name"].get<std::string>()
                                              : line["report"].get<std::string>());
  return kinds;
}

TEST(JsonLinesAnalyticsTest, InitialisesAtTheEndOfTheFrameAndAppendsOneLinePerReport) {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("barnslide-analytics-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // The subfolder does not exist yet, so reading the file back below also proves that the client
  // creates it.
  JsonLinesAnalytics analytics(folder / "not yet made");
  int completions = 0;
  analytics.initialize([&] { ++completions; });
  analytics.initialize(nullptr);  // an empty completion is allowed
  EXPECT_FALSE(analytics.isInitialized());
  analytics.frameEnded();
  EXPECT_TRUE(analytics.isInitialized());
  EXPECT_EQ(completions, 1);
  // A second frame end must not run the completion again: the count stays at 1.
  analytics.frameEnded();
  EXPECT_EQ(completions, 1);

  analytics.reportAppOpen();
  // Covers an integer, a string and a boolean parameter, plus the optional number, which comes
  // back as "valueToSum".
  analytics.logAppEvent("Bought", 2.5,
                        {{"Skin", int64_t{3}}, {"Name", std::string("Golden")}, {"Sale", true}});
  std::vector<nlohmann::json> lines = readLines(analytics.file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["report"], "appOpen");
  EXPECT_TRUE(lines[0].contains("time"));
  EXPECT_EQ(lines[1]["name"], "Bought");
  EXPECT_EQ(lines[1]["valueToSum"], 2.5);
  EXPECT_EQ(lines[1]["parameters"], (nlohmann::json{{"Skin", 3}, {"Name", "Golden"}, {"Sale", true}}));
  fs::remove_all(folder);
}

// Records what the level manager reports, and the save file's level at that moment.
class RecordingAnalytics : public AnalyticsClient {
 public:
  explicit RecordingAnalytics(Engine& engine) : engine_(engine) {}
  bool isInitialized() const override { return initialized; }
  void initialize(Completion onComplete) override {
    ++initialisations;
    // Completions are held until the test calls complete(), so a test can act while the client is
    // still starting.
    waiting.push_back(std::move(onComplete));
  }
  void reportAppOpen() override { ++appOpens; }
  void logAppEvent(const std::string& name, std::optional<double> value,
                   const AnalyticsParameters& p) override {
    events.push_back(name);
    // The level event carries parameters only. A failure here is charged to the running test,
    // although the game makes the call.
    EXPECT_FALSE(value);
    parameters = p;
    // Both copies must be taken inside the call. Once WinGame has returned, the save has been
    // written and the order can no longer be seen.
    recordLevel = JsonLoad::instance->valores.actualLevel;
    savedFile = engine_.system<Storage>()->readAllText("barnslide-save.json").value_or("");
  }
  void complete() {
    initialized = true;
    // The flag is set first, so completions find a ready client. The list is emptied before the
    // loop, so a completion that initialises again does not change the vector being walked.
    for (Completion& c : std::exchange(waiting, {})) c();
  }

  bool initialized = false;
  int initialisations = 0;
  int appOpens = 0;
  std::vector<Completion> waiting;
  std::vector<std::string> events;
  AnalyticsParameters parameters;
  int recordLevel = 0;
  std::string savedFile;

 private:
  Engine& engine_;
};

class AnalyticsLevelTest : public ::testing::Test {
 protected:
  void TearDown() override { removeDataFolder(dataDir); }
  // Steps frames of 1/60 second, so run(0.5f) is about 30 frames.
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // Plays a level from its stored solution, one key at a time, and expects the level to be over at
  // the end. The ASSERTs leave only this helper; the calling test carries on after a failure.
  void play(const std::string& level) {
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
    run(1.0f);
    for (const std::string& key : levelSolution(level)) {
      player.keys.push_back(key);
      // Waits for the move to finish, but at most 4 seconds of frame time, so a stuck move ends in
      // the failed endGame check below instead of an endless loop.
      for (float t = 0; t < 4.0f && !moveIsOver(t); t += 1.0f / 60) engine.frame(1.0f / 60);
    }
    ASSERT_TRUE(GameManager::instance->endGame);
  }

  fs::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

// Without a menu the first level scene reports the app open; winning 1C reports the level reached.
TEST_F(AnalyticsLevelTest, WinningOneCWritesTheAppOpenAndTheLevelReached) {
  dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "analytics");
  engine.setInputSource(&player);
  play("1C");
  run(0.5f);
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1C"));  // a later scene reports no second opening
  run(0.5f);
  std::vector<nlohmann::json> lines = readLines(dataDir / JsonLinesAnalytics::kFileName);
  EXPECT_EQ(reports(lines), (std::vector<std::string>{"appOpen", "My Actual Level"}));
  ASSERT_EQ(lines.size(), 2u);
  // Winning the last sub-stage of level 1 moves the player on, so the reported level is 2, not 1.
  EXPECT_EQ(lines[1]["parameters"], (nlohmann::json{{"Level", 2}}));
  EXPECT_FALSE(lines[1].contains("valueToSum"));
}

class RecordedAnalyticsTest : public AnalyticsLevelTest {
 protected:
  void SetUp() override {
    auto recording = std::make_unique<RecordingAnalytics>(engine);
    // The engine takes ownership on the next line; this plain pointer stays for the tests to look
    // inside.
    analytics = recording.get();
    // Registered under the interface type and before the headless set-up, so the level scenes
    // report to the recorder.
    engine.addSystem(typeid(AnalyticsClient), std::move(recording));
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "analytics");
    engine.setInputSource(&player);
  }
  RecordingAnalytics* analytics = nullptr;
};

// Winning C of level 4 reports level 5: after the record's level was raised, before it is saved.
TEST_F(RecordedAnalyticsTest, TheLevelEventComesBetweenRaisingTheLevelAndSavingIt) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1B"));
  run(0.1f);
  GameManager::instance->WinGame();
  EXPECT_TRUE(analytics->events.empty()) << "sub-stages A and B report no level";

  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1C"));
  run(0.1f);
  // Sets the level by hand, so the loaded 1C scene counts as level 4 and the win must give 5
  // without playing that far.
  GameManager::instance->actualLevel = 4;
  GameManager::instance->WinGame();
  ASSERT_EQ(analytics->events, std::vector<std::string>{"My Actual Level"});
  EXPECT_EQ(analytics->parameters, (AnalyticsParameters{{"Level", int64_t{5}}}));
  EXPECT_EQ(analytics->recordLevel, 5);
  // This and the next check enclose the event: the save text taken during the call lacks level 5,
  // and the text read after WinGame returns has it.
  EXPECT_EQ(analytics->savedFile.find("\"actualLevel\": 5"), std::string::npos) << "saved before the event";
  std::string saved = engine.system<Storage>()->readAllText("barnslide-save.json").value_or("");
  EXPECT_NE(saved.find("\"actualLevel\": 5"), std::string::npos) << saved;
}

// Going to the background reports nothing; coming back reports the opening, and a return before
// the client is ready asks it to initialise again.
TEST_F(RecordedAnalyticsTest, OnlyAResumeReportsAndAnEarlyOneInitialisesAgain) {
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(0.1f);
  EXPECT_EQ(analytics->initialisations, 1) << "the first level scene starts the client";
  engine.applicationPaused(true);
  EXPECT_EQ(analytics->initialisations, 1);
  engine.applicationPaused(false);
  EXPECT_EQ(analytics->initialisations, 2);
  EXPECT_EQ(analytics->appOpens, 0);
  analytics->complete();
  // Two completions were waiting, one from the scene start and one from the early resume. Each
  // reports an opening, so the count goes from 0 to 2.
  EXPECT_EQ(analytics->appOpens, 2);
  engine.applicationPaused(true);
  engine.applicationPaused(false);
  // With the client ready, a resume reports at once, 2 to 3, and asks for no further
  // initialisation.
  EXPECT_EQ(analytics->appOpens, 3);
  EXPECT_EQ(analytics->initialisations, 2);
}

}  // namespace
}  // namespace barn
