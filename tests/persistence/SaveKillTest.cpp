#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/BinaryFormatterInPersist.h"
#include "persistence/EM_Json.h"
#include "persistence/Valores.h"

extern char** environ;

namespace barn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the real game headless on level 1A with the given data folder; returns its process id
// (0 when it could not be started). Its output goes to `log`.
pid_t startGame(const fs::path& dataDir, const fs::path& replay, int frames, const fs::path& log) {
  std::vector<std::string> args = {BARNSLIDE_EXECUTABLE,
                                   "--headless",
                                   "--content",
                                   BARNSLIDE_CONTENT_DIR,
                                   "--data-dir",
                                   dataDir.string(),
                                   "--scene",
                                   "FasesOficiais - 1A",
                                   "--frames",
                                   std::to_string(frames),
                                   "--input",
                                   replay.string(),
                                   "--random-start",
                                   "1"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// The record a save file holds, as the game would write it again; nothing when the text is not
// a save file.
std::optional<std::string> recordOf(const std::string& text) {
  try {
    return Valores::fromJson(nlohmann::json::parse(text)).toJson().dump();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The game is killed at random moments while it plays level 1A and the animal slides into the
// spikes again and again: every death in sub-stage A shows the loading screen, which saves the
// record, and restarts the level. Before each run the save file is replaced by a record of its
// own in another layout (compact, short flag arrays), which the game's first save rewrites. After
// every kill the save file on disk must be the old text or a save of the same record, and the
// marker must be whole. Bounded by a count of runs and a time.
TEST(SaveKillTest, KilledAtRandomMomentsTheSaveFileIsTheOldOrTheNewRecordAndTheMarkerIsWhole) {
  constexpr int kRuns = 40;
  constexpr auto kTimeLimit = std::chrono::seconds(20);
  constexpr int kFrames = 1500;  // about eleven deaths, each followed by a save

  std::random_device device;
  std::mt19937 random(device());
  const fs::path scratch = fs::temp_directory_path() / ("barnslide-kill-" + std::to_string(device()));
  const fs::path data = scratch / "data";
  fs::create_directories(data);
  const fs::path replay = scratch / "spikes.replay";
  {
    // In 1A the spikes lie to the left of the start; a death restarts the level in 1.8 s.
    std::ofstream out(replay);
    for (int frame = 70; frame < kFrames; frame += 135) out << frame << " key Left\n";
  }
  const fs::path log = scratch / "game.log";
  const auto markerBytes = BinaryFormatterInPersist{true}.toBytes();
  const std::string marker(markerBytes.begin(), markerBytes.end());

  // One whole run first: how long a run takes here, and that it saves.
  const auto started = Clock::now();
  pid_t pid = startGame(data, replay, kFrames, log);
  ASSERT_NE(pid, 0) << "cannot start " << BARNSLIDE_EXECUTABLE;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto runLength = Clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
  ASSERT_EQ(readFile(data / "barnslide-save.data"), marker);
  // A first start saves a new record (with the scene's starting values).
  const std::optional<std::string> newRecord = recordOf(readFile(data / "barnslide-save.json"));
  ASSERT_TRUE(newRecord) << readFile(data / "barnslide-save.json");

  const auto deadline = Clock::now() + kTimeLimit;
  int runs = 0, killedMidRun = 0, sawOld = 0, sawNew = 0;
  for (; runs < kRuns && Clock::now() < deadline; ++runs) {
    SCOPED_TRACE("run " + std::to_string(runs));
    // A record of this run's own: the purse tells the runs apart.
    Valores old;
    old.ZeroAll();
    old.actualCoins = 1000 + runs;
    old.skinPurchase.assign(3, true);
    old.whatCardActiveInList.assign(2, false);
    const std::string oldText = old.toJson().dump();
    if (runs % 5 == 4) {
      // Now and then a first start: no save file and no marker.
      fs::remove(data / "barnslide-save.json");
      fs::remove(data / "barnslide-save.data");
    } else {
      std::ofstream(data / "barnslide-save.json", std::ios::binary | std::ios::trunc) << oldText;
    }
    const bool hadSave = fs::exists(data / "barnslide-save.json");
    const bool hadMarker = fs::exists(data / "barnslide-save.data");

    pid = startGame(data, replay, kFrames, log);
    ASSERT_NE(pid, 0);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runLength).count());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidRun;

    const fs::path saveFile = data / "barnslide-save.json";
    if (fs::exists(saveFile)) {
      const std::string text = readFile(saveFile);
      const std::optional<std::string> record = recordOf(text);
      ASSERT_TRUE(record) << "the save file does not parse after a kill:\n" << text;
      (hadSave && text == oldText ? sawOld : sawNew) += 1;
      if (hadSave && text != oldText) {
        // The game saved the old record again, in its own layout, with full flag arrays.
        Valores grown = Valores::fromJson(nlohmann::json::parse(oldText));
        grown.skinPurchase.resize(Valores::kSkinSlots, false);
        grown.whatCardActiveInList.resize(Valores::kSkinSlots, false);
        EXPECT_EQ(text, grown.toJson().dump(kJsonIndent) + "\n") << "neither the old nor the new record";
      } else if (!hadSave) {
        EXPECT_EQ(*record, *newRecord) << "a first start saved something else than a new record";
      }
    } else {
      EXPECT_FALSE(hadSave) << "the save file vanished";
    }
    const fs::path markerFile = data / "barnslide-save.data";
    if (fs::exists(markerFile))
      EXPECT_EQ(readFile(markerFile), marker) << "the marker is damaged after a kill";
    else
      EXPECT_FALSE(hadMarker) << "the marker vanished";
    if (::testing::Test::HasFailure()) break;
  }
  std::size_t temporaries = 0;
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++temporaries;
  std::printf(
      "%d runs, %d killed before their end; the save file held the old text %d times, a new save %d "
      "times; %zu temporary files left behind by kills\n",
      runs, killedMidRun, sawOld, sawNew, temporaries);
  EXPECT_GE(runs, 5) << "too few runs in the time allowed";
  EXPECT_GE(killedMidRun, 1) << "no run was killed before it ended";
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace
}  // namespace barn
