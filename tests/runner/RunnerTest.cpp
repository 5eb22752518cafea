/*
 * Runs the built game executable as a child process and judges it from outside, by its exit code,
 * its error output, the JSON dump of the scene, the screenshot and the recorded sound. The helpers
 * of the base fixture stack: runAndDump() adds a dump file to runHeadless(), which adds the
 * headless and content arguments to run(), and the data folder lies in a scratch folder made for
 * the test. The audio fixture also plays its replay inside the test process, to learn in which
 * frame the wall is hit, and compares that with the recording. The parameterised tests at the end
 * hold command lines that must fail with a given message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/SoundManager.h"
#include "persistence/SOPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Wav.h"
#include "platform/render/Texture.h"
#include "platform/runner/Replay.h"
#include "platform/runtime/Engine.h"
#include "support/GameProcess.h"
#include "support/HeadlessGame.h"
#include "support/LevelSolutions.h"
#include "support/VirtualDisplay.h"

namespace barn {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// This folder doubles as bad content: the case content_without_build_list passes it to --content
// and expects an error that names build.json, so no build.json may be put directly in it.
const fs::path kRunnerData = fs::path(BARNSLIDE_TEST_DATA_DIR) / "runner";
const fs::path kContent = kRunnerData / "content";

using RunResult = ProcessResult;

std::string readFile(const fs::path& path) {
  return readWholeFile(path);
}

// Runs the real game executable with the given arguments (no shell), in a scratch folder that
// also serves as its data folder, and collects what it printed.
class RunnerTest : public ::testing::Test {
 protected:
  // The random suffix keeps test processes that run at the same time out of each other's folders.
  // create_directories() accepts a folder that already exists, so the number is the only thing
  // that separates them.
  void SetUp() override {
    std::random_device random;
    scratch = fs::temp_directory_path() / ("barnslide-runner-" + std::to_string(random()));
    fs::create_directories(scratch);
  }
  // With the error_code overload a failed removal does not throw; the folder is then left behind
  // and the test result is unaffected.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }

  RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> all = {BARNSLIDE_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, scratch, extraEnvironment);
  }

  // Mesa's software rasteriser leaves a few bytes behind in its own, already unloaded module
  // when the process ends; the leak check of the sanitizer build cannot be pointed at it, so
  // the runs that draw turn it off (the other runs of the game keep it).
  static std::string withoutLeakCheck() {
    // Options already set are kept in front, so "abort_on_error=1" becomes
    // "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0". The sanitizer reads them from left to right
    // and the last setting of an option wins, which is why detect_leaks=0 has to come at the end.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  }
  // ASSERT_TRUE leaves only this function, not the test that called it. Callers therefore wrap the
  // call in ASSERT_NO_FATAL_FAILURE, or they would go on with an image that was not decoded.
  static void decodeInto(Texture& image, const fs::path& png) {
    const std::string bytes = readFile(png);
    std::string error;
    ASSERT_TRUE(image.decodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error)) << error;
  }

  // Headless on the fixture content with a scratch data folder, plus `extra`.
  RunResult runHeadless(const std::vector<std::string>& extra,
                        const std::vector<std::string>& extraEnvironment = {}) {
    // The data folder is the same for each call within one test, so a second run finds whatever
    // the first one left there.
    std::vector<std::string> args = {"--headless", "--content", kContent.string(), "--data-dir",
                                     (scratch / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args, extraEnvironment);
  }

  // Returns a value, so it can only use EXPECT: a failed run is reported and the test goes on.
  // Parsing without exceptions turns malformed text into a discarded value, which callers can
  // check with is_discarded() before they read from it.
  nlohmann::json runAndDump(const std::vector<std::string>& extra) {
    std::vector<std::string> args = extra;
    args.insert(args.end(), {"--dump", (scratch / "dump.json").string()});
    RunResult result = runHeadless(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return nlohmann::json::parse(readFile(scratch / "dump.json"), nullptr, false);
  }

  // The pointer leads into `dump`, so the dump has to outlive it; null means that no object has
  // this path. The dump must hold "objects", because operator[] on a const JSON value does not add
  // a missing key.
  static const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& entry : dump["objects"])
      if (entry["path"] == path) return &entry;
    return nullptr;
  }
  // Gives the first component of the type when an object has several, and null when it has none.
  // Like object(), it points into its argument.
  static const nlohmann::json* component(const nlohmann::json& entry, const std::string& type) {
    for (const auto& c : entry["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }

  fs::path scratch;
};

TEST_F(RunnerTest, DumpDescribesTheSceneAfterTheLastFrame) {
  nlohmann::json dump = runAndDump({"--scene", "Tiny", "--frames", "3"});
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["scene"], "Tiny");
  EXPECT_EQ(dump["frame"], 3);

  // ElementsAre checks the order as well as the names: parents come before their children, and the
  // inactive World/Sleeping is listed like the others.
  std::vector<std::string> paths;
  for (const auto& entry : dump["objects"]) paths.push_back(entry["path"]);
  EXPECT_THAT(paths, ::testing::ElementsAre("World", "World/Player", "World/Sleeping", "World/Crate",
                                            "Canvas", "Canvas/Sound"));

  const nlohmann::json* player = object(dump, "World/Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["name"], "Player");
  EXPECT_EQ((*player)["tag"], "Player");
  EXPECT_EQ((*player)["layer"], 8);
  EXPECT_EQ((*player)["active"], true);
  // 1.0, 0.5 and 2.0, like the volume 0.25 below, have exact binary forms, so plain equality works
  // here without a tolerance.
  EXPECT_EQ((*player)["position"], nlohmann::json::parse("[1.0, 0.5, 2.0]"));
  const nlohmann::json* audio = component(*player, "AudioSource");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ((*audio)["enabled"], true);
  EXPECT_EQ((*audio)["fields"]["volume"], 0.25);

  const nlohmann::json* sleeping = object(dump, "World/Sleeping");
  ASSERT_NE(sleeping, nullptr);
  EXPECT_EQ((*sleeping)["active"], false);
  EXPECT_EQ((*sleeping)["position"], nlohmann::json::parse("[-3.0, 0.0, 0.0]"));

  ASSERT_TRUE(dump["controls"].is_array());
}

TEST_F(RunnerTest, ReplayTapReachesTheControlUnderTheFinger) {
  // Gives back a copy, because the callers pass the dump as a temporary and the pointers found in
  // it die with it. If the object or its component is missing, the result is a null JSON value,
  // which equals neither true nor false, so both comparisons below fail.
  auto toggleIsOn = [&](const nlohmann::json& dump) {
    const nlohmann::json* sound = object(dump, "Canvas/Sound");
    EXPECT_NE(sound, nullptr);
    const nlohmann::json* toggle = sound ? component(*sound, "Toggle") : nullptr;
    EXPECT_NE(toggle, nullptr);
    return toggle ? (*toggle)["fields"]["isOn"] : nlohmann::json();
  };
  // The run without a replay is the control: it shows that the toggle is off by itself, so that
  // "on" in the second run can only come from the tap.
  EXPECT_EQ(toggleIsOn(runAndDump({"--scene", "Tiny", "--frames", "5"})), false);
  EXPECT_EQ(toggleIsOn(runAndDump(
                {"--scene", "Tiny", "--frames", "5", "--input", (kRunnerData / "tap.replay").string()})),
            true);
}

TEST_F(RunnerTest, FramesRunTheSimulationAtTheGivenFrameTime) {
  // One second of game time either way: the crate slides 3 units along x.
  for (const auto& [frames, frameTime] : {std::pair{"60", "0.016666667"}, std::pair{"20", "0.05"}}) {
    SCOPED_TRACE(std::string(frames) + " frames of " + frameTime + " s");
    nlohmann::json dump = runAndDump({"--scene", "Tiny", "--frames", frames, "--frame-time", frameTime});
    const nlohmann::json* crate = object(dump, "World/Crate");
    ASSERT_NE(crate, nullptr);
    // At 3 units a second the crate moves 0.05 in a frame of 1/60 s and 0.15 in a frame of 0.05 s.
    // The tolerance of 0.07 thus forgives one short frame too many or too few, but not one long
    // frame.
    EXPECT_NEAR((*crate)["position"][0].get<double>(), 3.0, 0.07);
    EXPECT_NEAR((*crate)["position"][2].get<double>(), 5.0, 1e-4);
  }
}

TEST_F(RunnerTest, StartsInTheFirstSceneAndDumpsToStandardOutput) {
  // No scene is named, so the content decides which one opens. The whole standard output is parsed
  // as JSON below, so the game must print nothing else there in such a run; messages belong on
  // standard error.
  RunResult result = runHeadless({"--frames", "0", "--dump", "-"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  nlohmann::json dump = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << result.out;
  EXPECT_EQ(dump["scene"], "Tiny");
  EXPECT_EQ(dump["frame"], 0);
}

TEST_F(RunnerTest, ScreenshotSavesThePictureOfTheLastFrame) {
  const fs::path shot = scratch / "shot.png";
  RunResult result = runHeadless({"--scene", "Tiny", "--frames", "2", "--screenshot", shot.string(), "--dump",
                                  (scratch / "dump.json").string()},
                                 {withoutLeakCheck()});
  // Only this one message skips the test; any other failure reaches the assertion below. The text
  // has to match what the game prints, or machines without GL would fail here instead of skipping.
  if (result.exitCode != 0 && result.err.find("cannot render offscreen") != std::string::npos)
    GTEST_SKIP() << "no GL for offscreen rendering here: " << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  // A picture of the screen's size (540 x 960 unless told otherwise) with the toggle's
  // image in the bottom-left corner and the background elsewhere.
  Texture image(1, 1);
  ASSERT_NO_FATAL_FAILURE(decodeInto(image, shot));
  EXPECT_EQ(image.width(), 540);
  EXPECT_EQ(image.height(), 960);
  // pixelBytes() fills four bytes a pixel; the comparisons below take the first three and leave
  // the fourth out.
  uint8_t toggle[4], background[4];
  // The toggle sits in the bottom-left corner and is found at (100, 100), so y counts upwards from
  // the bottom row. Counted from the top, (100, 100) would be background.
  image.pixelBytes(100, 100, toggle);
  image.pixelBytes(400, 800, background);
  EXPECT_EQ(std::vector<int>(toggle, toggle + 3), (std::vector<int>{0xea, 0xdc, 0xc5}));
  EXPECT_NE(std::vector<int>(background, background + 3), (std::vector<int>{0xea, 0xdc, 0xc5}));
  EXPECT_EQ(nlohmann::json::parse(readFile(scratch / "dump.json"))["frame"], 2);
}

// A screenshot at another screen size, as a tablet or a small phone would show the game; sizes
// that are no size are refused before anything runs.
TEST_F(RunnerTest, ScreenSizeSetsTheScreenshotSize) {
  const fs::path shot = scratch / "small.png";
  RunResult result = runHeadless({"--scene", "Tiny", "--screen", "480x800", "--screenshot", shot.string()},
                                 {withoutLeakCheck()});
  if (result.exitCode != 0 && result.err.find("cannot render offscreen") != std::string::npos)
    GTEST_SKIP() << "no GL for offscreen rendering here: " << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  Texture image(1, 1);
  ASSERT_NO_FATAL_FAILURE(decodeInto(image, shot));
  EXPECT_EQ(image.width(), 480);
  EXPECT_EQ(image.height(), 800);
  for (const char* bad :
       {"480", "480x", "x800", "480x800x2", "0x800", "480x-1", "8x8", "480*800", "5000x800"}) {
    // The list mixes text that is not WIDTHxHEIGHT, such as a missing number, a third one or a
    // '*', with numbers out of range. 0 and -1 are no sizes, 8x8 is too small and 5000 is too
    // wide, so the accepted range has a limit at both ends.
    SCOPED_TRACE(bad);
    result = runHeadless({"--scene", "Tiny", "--screen", bad});
    // The code has to be exactly 2 here, while the other failure tests accept any code but 0.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr("--screen"));
  }
}

// The debug keys are for developers: a player pressing F7 in a level changes nothing.
TEST_F(RunnerTest, CheatKeysWorkOnlyInDeveloperRuns) {
  // The line means: in frame 5, press the key F7. Frame 5 lies within the 10 frames that are run.
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // the game reads it.
  const fs::path replay = scratch / "f7.txt";
  std::ofstream(replay) << "5 key F7\n";
  for (bool developer : {false, true}) {
    // Built by hand and passed to run(), because runHeadless() is tied to the fixture content and
    // this test needs a real level. Both rounds share one data folder; the player's round comes
    // first, so it cannot see anything the developer's key changed.
    std::vector<std::string> args = {"--headless",
                                     "--content",
                                     BARNSLIDE_CONTENT_DIR,
                                     "--data-dir",
                                     (scratch / "data").string(),
                                     "--scene",
                                     "FasesOficiais - 1A",
                                     "--frames",
                                     "10",
                                     "--input",
                                     replay.string()};
    if (developer) args.push_back("--developer");
    RunResult result = run(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Comparing with `developer` tests both directions: the key's message must be there in the
    // developer run and must be absent in the player's.
    EXPECT_EQ(result.err.find("Zerou") != std::string::npos, developer) << result.err;
  }
}

// A headless run that could not save says so and fails: a data folder that is a file.
TEST_F(RunnerTest, AHeadlessRunThatCouldNotSaveFails) {
  // A regular file where a folder is needed stops the save for any user. Taking away write
  // permission would not stop a test run as root.
  const fs::path notAFolder = scratch / "not-a-folder";
  std::ofstream(notAFolder) << "x";
  RunResult result = run({"--headless", "--content", BARNSLIDE_CONTENT_DIR, "--data-dir", notAFolder.string(),
                          "--scene", "FasesOficiais - 1A", "--frames", "3"});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_THAT(result.err, HasSubstr("write(s) failed"));
}

// Numbers on the command line are decimal: a leading zero is not octal.
TEST_F(RunnerTest, FramesWithALeadingZeroAreDecimal) {
  // Read as octal, 010 would be 8, so a dump at frame 10 tells the two readings apart.
  nlohmann::json dump = runAndDump({"--scene", "Tiny", "--frames", "010"});
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["frame"], 10);
}

TEST_F(RunnerTest, WindowWithoutADisplayFailsWithAMessage) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // With SDL's offscreen or dummy driver the window is expected to fail even on a machine that has
  // a display, so DISPLAY and WAYLAND_DISPLAY count only when neither driver is chosen.
  bool offscreen = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  if (!offscreen && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")))
    GTEST_SKIP() << "a display is available here, so a window would open";
  // No number of frames is given, so nothing on this command line would end the game if a window
  // did open. The skip above keeps the test away from that case.
  RunResult result = run({"--content", kContent.string(), "--data-dir", (scratch / "data").string()});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_THAT(result.err, HasSubstr("cannot open a window"));
}

TEST_F(RunnerTest, WindowClosesAfterTheFramesAsked) {
  // Declared at the top of the test so that the display stays up until both runs are over.
  VirtualDisplay display;
  if (!display.available()) GTEST_SKIP() << display.problem();
  RunResult result = run({"--content", kContent.string(), "--data-dir", (scratch / "data").string(),
                          "--scene", "Tiny", "--frames", "3"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The frame time stays a headless setting: a window follows the clock.
  result = run({"--content", kContent.string(), "--data-dir", (scratch / "data").string(), "--frames", "3",
                "--frame-time", "0.1"});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_THAT(result.err, HasSubstr("--frame-time needs --headless"));
}

// Level 1A's first move of its solution, recorded from outside with --record-audio, against the
// same frames with no move at all.
class RecordAudioTest : public RunnerTest {
 protected:
  // 150 frames at 60 a second are 2.5 s of sound. The move comes in frame 30, after half a second
  // in which the runs with and without it get the same input.
  static constexpr int kFrames = 150;
  static constexpr int kMoveFrame = 30;
  static constexpr int kRate = 44100;
  // 44100 / 60 is 735 with no remainder, so frame n starts exactly at sample n * 735. With a rate
  // that 60 does not divide, the integer division would lose samples and the computed place of a
  // hit would drift.
  static constexpr int kSamplesPerFrame = kRate / 60;

  void SetUp() override {
    // Has to come first: it creates the scratch folder into which the replay is written next.
    RunnerTest::SetUp();
    // Writes one replay line, "30 key" and the first move of the level's solution. The solution
    // must not be empty, since front() needs an element.
    std::ofstream(scratch / "move.replay") << kMoveFrame << " key " << levelSolution("1A").front() << "\n";
  }
  // The mono mix of a run of level 1A, with the move when `move`, in the data folder `data`.
  std::vector<float> record(bool move, const std::string& data) {
    // Giving each run its own data folder keeps the save of one from changing the other.
    // RecordingIsSilentWithTheSoundSwitchedOff does the opposite on purpose and passes the folder
    // whose save it has just edited.
    fs::path wav = scratch / (data + (move ? "-move.wav" : "-still.wav"));
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "FasesOficiais - 1A",
                                     "--content",
                                     BARNSLIDE_CONTENT_DIR,
                                     "--data-dir",
                                     (scratch / data).string(),
                                     "--frames",
                                     std::to_string(kFrames),
                                     "--record-audio",
                                     wav.string()};
    if (move) args.insert(args.end(), {"--input", (scratch / "move.replay").string()});
    RunResult result = run(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    WavData recorded;
    std::string error;
    EXPECT_TRUE(loadWav(wav, recorded, error)) << error;
    EXPECT_EQ(recorded.sampleRate, kRate);
    EXPECT_EQ(recorded.channels, 1);
    // 150 * 735 = 110250 samples, however long the run really took. More or fewer would mean that
    // the recording does not follow the game's frames, and sample positions could no longer be
    // turned into frames.
    EXPECT_EQ(recorded.samples.size(), static_cast<size_t>(kFrames * kSamplesPerFrame)) << "not in game time";
    return recorded.samples;
  }
  // The frame in which the animal hits the wall, and the samples and volume of the skin's wall
  // shock, from the same replay played in this process.
  int wallShockFrame(std::vector<float>* shock, float* volume) {
    Engine engine;
    // The folder made here has to be removed by removeDataFolder() below, which is why a scene
    // that fails to load skips the block instead of returning early.
    fs::path data = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "record-audio");
    ReplayInput replay = ReplayInput::fromFile(scratch / "move.replay");
    engine.setInputSource(&replay);
    int found = -1;
    // `shock` and `volume` are written only when the scene loads. Otherwise the function returns
    // -1 and the caller's empty vector stays empty, and the caller's assertions reject both.
    if (engine.loadSceneNow("FasesOficiais - 1A")) {
      AudioSource& source = *SoundManager::instance->asShockPlayer;
      // Taken after the scene has loaded, so that sounds this source played before then do not
      // count as the hit.
      uint64_t plays = source.playCount();
      for (int frame = 0; frame < kFrames && found < 0; ++frame) {
        engine.frame(1.0f / 60);
        // Frames count from 0, as in the recording: a sound started in frame n belongs to the
        // samples from n * 735 on. The first change ends the loop, so later shocks are not looked
        // at.
        if (source.playCount() != plays) found = frame;
      }
      *shock = SoundManager::instance->mySoPlayer->shockPlay->samples();
      *volume = SoundManager::instance->mySoPlayer->volShockPlayer;
    }
    // `replay` is declared after `engine` and is therefore destroyed before it; detaching it
    // leaves the engine no pointer to a dead object.
    engine.setInputSource(nullptr);
    removeDataFolder(data);
    return found;
  }
  // Divides by the width asked for and not by the samples found, so a range that runs past the end
  // counts the rest as silence: {1, 1} over 0 to 4 gives sqrt(2 / 4), about 0.71. An empty range
  // gives 0.
  static double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
      sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
  }
};

TEST_F(RecordAudioTest, WallShockIsHeardWhenTheAnimalHitsTheWallOverTheLevelMusic) {
  std::vector<float> shock;
  float volume = 0;
  int hitFrame = wallShockFrame(&shock, &volume);
  // Also catches the -1 of a shock that never came or of a scene that did not load.
  ASSERT_GT(hitFrame, kMoveFrame) << "the move never reached a wall";
  ASSERT_FALSE(shock.empty());

  std::vector<float> moved = record(true, "data");
  std::vector<float> still = record(false, "data-still");
  ASSERT_EQ(moved.size(), still.size());
  // The same music in both runs: what the move added is what it played.
  std::vector<float> added(moved.size());
  // This works only if both runs mix the music identically, sample for sample. A difference of
  // 1e-3 or more between them would be taken for a sound of the move.
  for (size_t i = 0; i < moved.size(); ++i) added[i] = moved[i] - still[i];
  // The index of the first sample that is clearly not silent. If there is none it ends at 110250,
  // which is beyond the upper limit checked below even for a hit in the last frame, so a missing
  // shock fails the test.
  size_t onset = 0;
  while (onset < added.size() && std::fabs(added[onset]) < 1e-3f) ++onset;
  // For a hit in frame 40 the sound has to begin at sample 29400 or later and before 30135, that
  // is, within that one frame.
  size_t hit = static_cast<size_t>(hitFrame) * kSamplesPerFrame;
  EXPECT_GE(onset, hit) << "a sound came before the wall";
  EXPECT_LT(onset, hit + kSamplesPerFrame) << "the wall shock is not at the moment of the hit";

  // What was added sounds like the skin's wall shock at its volume.
  size_t window = std::min<size_t>(shock.size(), kRate / 10);
  // Scaling samples by a volume scales their RMS by the same factor, so the clip's own RMS times
  // the volume is what the recording should hold. The window is the first tenth of a second, 4410
  // samples, or the whole clip if that is shorter.
  double expected = volume * rms(shock, 0, window);
  EXPECT_NEAR(rms(added, hit, hit + window), expected, 0.2 * expected);
  // And the level music goes on under it.
  EXPECT_GT(rms(still, hit, hit + window), 0.02);
}

TEST_F(RecordAudioTest, RecordingIsSilentWithTheSoundSwitchedOff) {
  // A first run makes the save; the player then switches the sound off in it.
  RunResult first = run({"--headless", "--scene", "FasesOficiais - 1A", "--content", BARNSLIDE_CONTENT_DIR,
                         "--data-dir", (scratch / "data").string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  fs::path save = scratch / "data" / "barnslide-save.json";
  // The ordered type keeps the keys in the order of the file, so the save differs from the game's
  // own only in the value changed here.
  nlohmann::ordered_json saved = nlohmann::ordered_json::parse(readFile(save));
  // Needed because operator[] below would add a missing key, and the test would then switch off
  // something the save does not have.
  ASSERT_TRUE(saved.contains("sfxActive"));
  saved["sfxActive"] = false;
  std::ofstream(save, std::ios::trunc) << saved.dump(2);

  // Same folder as the first run, so the edited save is read. The move is played too: both the
  // level music and the wall shock, which the test above hears, have to be silent.
  std::vector<float> samples = record(true, "data");
  float loudest = 0;
  for (float sample : samples) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_LT(loudest, 1e-4f);
}

struct FailureCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from case to case.
  const char* label;
  std::vector<std::string> args;  // after the executable; "$CONTENT", "$DATA" and "$RUNNER" are filled in
  const char* message;
};

class RunnerFailureTest : public RunnerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunnerFailureTest, ExitsNonZeroWithAMessage) {
  std::vector<std::string> args;
  // A copy, since the placeholders are replaced in it. They are filled in here because the cases
  // are built when the tests are registered, before any scratch folder exists.
  for (std::string arg : GetParam().args) {
    if (arg == "$CONTENT") arg = kContent.string();
    if (arg == "$DATA") arg = (scratch / "data").string();
    // $CONTENT and $DATA have to be the whole argument, but $RUNNER may start a longer one: its 7
    // characters are replaced and the rest kept, so "$RUNNER/none.replay" becomes a file in the
    // data folder of these tests.
    if (arg.rfind("$RUNNER", 0) == 0) arg = kRunnerData.string() + arg.substr(7);
    args.push_back(arg);
  }
  RunResult result = run(args);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_THAT(result.err, HasSubstr(GetParam().message));
}

const std::vector<std::string> H = {"--headless", "--content", "$CONTENT", "--data-dir", "$DATA"};
// Puts the common arguments, placeholders included, before those of the case. Cases that leave out
// --headless, or need another content or data folder, spell out their whole command line.
std::vector<std::string> headless(std::vector<std::string> extra) {
  std::vector<std::string> args = H;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Some cases are chosen with care. 18446744073709551615 is the largest 64-bit unsigned number, so
// it can be read and must be refused by the limit, not as malformed. /dev/zero never ends, so it
// has to be refused for what it is before it is read through. The two cases without --headless
// must fail on the option itself rather than open a window.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerFailureTest,
    ::testing::Values(
        FailureCase{"unknown_option", headless({"--fly"}), "--fly"},
        FailureCase{"negative_frames", headless({"--frames", "-1"}), "--frames"},
        FailureCase{"frames_not_a_number", headless({"--frames", "many"}), "--frames"},
        FailureCase{"zero_frame_time", headless({"--frame-time", "0"}), "--frame-time"},
        FailureCase{"nan_frame_time", headless({"--frame-time", "nan"}), "'nan' is not a finite number"},
        FailureCase{"hexadecimal_frames", headless({"--frames", "0x10"}),
                    "not a whole number written in decimal"},
        FailureCase{"endless_frames", headless({"--frames", "18446744073709551615"}),
                    "is larger than 100000000"},
        FailureCase{"negative_random_start", headless({"--random-start", "-1"}), "--random-start"},
        FailureCase{"replay_that_is_a_device", headless({"--input", "/dev/zero"}),
                    "a replay must be a regular file"},
        FailureCase{"missing_replay", headless({"--input", "$RUNNER/none.replay"}), "none.replay"},
        FailureCase{
            "missing_content", {"--headless", "--content", "/nonexistent/content"}, "/nonexistent/content"},
        FailureCase{"content_without_build_list",
                    {"--headless", "--content", "$RUNNER", "--data-dir", "$DATA"},
                    "build.json"},
        FailureCase{"unknown_scene", headless({"--scene", "Moon"}), "unknown scene 'Moon'"},
        FailureCase{"empty_scene", headless({"--scene", ""}), "--scene: the value is empty"},
        FailureCase{"empty_dump_file", headless({"--dump", ""}), "--dump: the value is empty"},
        FailureCase{"empty_screenshot_file", headless({"--screenshot", ""}),
                    "--screenshot: the value is empty"},
        FailureCase{"empty_record_audio_file", headless({"--record-audio", ""}),
                    "--record-audio: the value is empty"},
        FailureCase{"empty_data_dir",
                    {"--headless", "--content", "$CONTENT", "--data-dir", ""},
                    "--data-dir: the value is empty"},
        FailureCase{"scene_that_fails_to_load", headless({"--scene", "Broken"}), "NoSuchComponent"},
        FailureCase{"scene_without_a_file", headless({"--scene", "Missing"}),
                    "scene 'Missing' failed to load"},
        FailureCase{"malformed_replay", headless({"--input", "$RUNNER/bad.replay"}), "bad.replay:3: "},
        FailureCase{"record_audio_without_headless",
                    {"--content", "$CONTENT", "--record-audio", "x.wav"},
                    "--record-audio needs --headless"},
        FailureCase{"record_audio_to_a_missing_folder",
                    headless({"--record-audio", "/nonexistent/folder/x.wav"}),
                    "cannot write the recording to /nonexistent/folder/x.wav"},
        FailureCase{"dump_without_headless",
                    {"--content", "$CONTENT", "--dump", "x.json"},
                    "--dump needs --headless"}),

    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace barn
