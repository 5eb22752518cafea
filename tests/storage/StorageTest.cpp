/*
 * Exercises Storage, which keeps named files and integer preferences in one data folder. The tests
 * write through one Storage, then look at the disk directly or through a second Storage on the
 * same folder, which stands for a restart. Construction already does work: it reads the
 * preferences, sets a damaged file aside and removes stale temporary files, so a test must prepare
 * the folder first. Injected faults show that a failed write leaves the old file whole. The log is
 * shared by the process and checked for messages.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; the data folder lives one level down so that
// tests can check nothing leaks next to it.
class StorageTest : public ::testing::Test {
 protected:
  // Empties the shared log so that messages of an earlier test cannot satisfy a check. The random
  // number keeps test processes running side by side out of each other's folders. dataDir is only
  // named here, not created, because some tests depend on its absence.
  void SetUp() override {
    Log::global().setEcho(false);
    Log::global().clear();
    std::random_device random;
    sandbox = fs::temp_directory_path() / ("barnslide-storage-" + std::to_string(random()));
    fs::create_directories(sandbox);
    dataDir = sandbox / "data";
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failure instead of throwing out of the clean-up.
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
  }

  // Reads around Storage, so its results can be checked independently. A file that cannot be
  // opened gives an empty string.
  static std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a Storage looks.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Sorted because directory order is unspecified. Names with a leading dot are listed too, which
  // is how a forgotten temporary file would show up.
  std::vector<std::string> filesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path sandbox;
  fs::path dataDir;
};

TEST_F(StorageTest, FolderIsCreatedOnlyWhenFirstWrittenTo) {
  Storage storage(dataDir / "nested");
  // Neither constructing the store nor the failed lookups below may create the folder; the first
  // write creates it with its parents.
  EXPECT_FALSE(fs::exists(dataDir));
  EXPECT_FALSE(storage.exists("save.json"));
  EXPECT_EQ(storage.readAllText("save.json"), std::nullopt);

  ASSERT_TRUE(storage.writeAllText("save.json", "{\"actualCoins\": 5}"));
  EXPECT_TRUE(fs::is_directory(dataDir / "nested"));
  EXPECT_EQ(storage.persistentDataPath(), (dataDir / "nested").string());
}

TEST_F(StorageTest, FilesRoundTripAndAreReplacedAndDeleted) {
  Storage storage(dataDir);
  ASSERT_TRUE(storage.writeAllText("save.json", "first"));
  ASSERT_TRUE(storage.writeAllText("save.json", "second, longer than the first"));
  EXPECT_TRUE(storage.exists("save.json"));
  EXPECT_EQ(storage.readAllText("save.json"), "second, longer than the first");
  EXPECT_EQ(fileText(dataDir / "save.json"), "second, longer than the first");

  // Binary content survives byte for byte.
  const std::string bytes("\x00\x01\xff\n\r\x7f", 6);
  // The string was built with an explicit length of 6, since its first byte is zero and would
  // otherwise end it at once.
  ASSERT_TRUE(storage.writeAllBytes("save.data", bytes));
  EXPECT_EQ(storage.readAllText("save.data"), bytes);

  ASSERT_TRUE(storage.writeAllText("empty.json", ""));
  // An empty file reads as an empty string, distinct from the nullopt of a file that is not there.
  EXPECT_EQ(storage.readAllText("empty.json"), "");

  EXPECT_TRUE(storage.remove("save.json"));
  EXPECT_FALSE(storage.exists("save.json"));
  EXPECT_TRUE(storage.remove("save.json")) << "deleting a missing file leaves it missing: success";
  // No temporary files are left behind.
  EXPECT_THAT(filesIn(dataDir), ::testing::ElementsAre("empty.json", "save.data"));
}

TEST_F(StorageTest, UnsafeNamesAreRefusedAndTouchNothingOutsideTheFolder) {
  Storage storage(dataDir);
  ASSERT_TRUE(storage.writeAllText("inside.json", "kept"));
  writeFile(sandbox / "outside.json", "outside");

  // Covers names that are empty, are or contain a path, or hold a backslash. The last one is given
  // its length of 10 so that the zero byte stays inside; cut at that byte it would be the harmless
  // "save".
  const std::vector<std::string> unsafe = {"",
                                           ".",
                                           "..",
                                           "../outside.json",
                                           "sub/save.json",
                                           (sandbox / "outside.json").string(),
                                           "..\\outside.json",
                                           std::string("save\0.json", 10)};
  for (const std::string& name : unsafe) {
    SCOPED_TRACE("name: " + name);
    Log::global().clear();
    EXPECT_FALSE(storage.writeAllText(name, "overwritten"));
    EXPECT_FALSE(storage.exists(name));
    EXPECT_EQ(storage.readAllText(name), std::nullopt);
    EXPECT_FALSE(storage.remove(name));
    EXPECT_TRUE(Log::global().contains("Storage: refused file name"));
  }
  EXPECT_EQ(fileText(sandbox / "outside.json"), "outside");
  // Listing both folders catches a stray file under any name, not just a changed outside.json.
  EXPECT_THAT(filesIn(sandbox), ::testing::ElementsAre("data", "outside.json"));
  EXPECT_THAT(filesIn(dataDir), ::testing::ElementsAre("inside.json"));
}

class StorageWriteFailureTest : public StorageTest, public ::testing::WithParamInterface<WriteStep> {};

// Runs once for each step of a write. The new text goes to a temporary file and takes the real
// name only in the rename, so a failure at any step must leave the previous save readable.
TEST_P(StorageWriteFailureTest, FailedWriteKeepsThePreviousFile) {
  Storage storage(dataDir);
  ASSERT_TRUE(storage.writeAllText("save.json", "previous save"));
  // The injector is asked before a step and makes it fail by returning true. It receives the name
  // the caller asked for, not that of the temporary file, so other files are unaffected.
  storage.setFaultInjector(
      [&](WriteStep step, std::string_view name) { return step == GetParam() && name == "save.json"; });

  EXPECT_FALSE(storage.writeAllText("save.json", "new save that never lands"));
  EXPECT_EQ(storage.readAllText("save.json"), "previous save");
  EXPECT_THAT(filesIn(dataDir), ::testing::ElementsAre("save.json")) << "the temporary file is cleaned up";
  EXPECT_TRUE(Log::global().contains("the previous file is unchanged"));

  // Other files still write, and the same file writes once the fault is gone.
  EXPECT_TRUE(storage.writeAllText("other.json", "fine"));
  // An empty injector turns the faults off again.
  storage.setFaultInjector(nullptr);
  EXPECT_TRUE(storage.writeAllText("save.json", "new save"));
  EXPECT_EQ(storage.readAllText("save.json"), "new save");
}

INSTANTIATE_TEST_SUITE_P(EachStep, StorageWriteFailureTest,
                         ::testing::Values(WriteStep::CreateTemporary, WriteStep::Write, WriteStep::Sync,
                                           WriteStep::Rename));

TEST_F(StorageTest, FolderThatIsAFileFailsCleanly) {
  // A regular file takes the folder's place, so the folder cannot be created.
  writeFile(dataDir, "not a folder");
  Storage storage(dataDir);
  EXPECT_FALSE(storage.writeAllText("save.json", "x"));
  EXPECT_FALSE(storage.exists("save.json"));
  // False means not saved, not rejected: the value is already in memory, as the next line shows.
  EXPECT_FALSE(storage.setInt("Coins", 3));
  EXPECT_EQ(storage.getInt("Coins"), 3) << "the value stays for this run";
  EXPECT_EQ(fileText(dataDir), "not a folder");
  EXPECT_TRUE(Log::global().contains("cannot create the data folder"));
}

// Each block has its own Storage, destroyed before the next is made, so values can cross from one
// to the next only through the disk.
TEST_F(StorageTest, PreferencesDefaultToZeroAndPersistAcrossRuns) {
  {
    Storage storage(dataDir);
    EXPECT_EQ(storage.getInt("Levels"), 0);
    // Asking for an absent key, above, did not create it.
    EXPECT_FALSE(storage.hasKey("Levels"));
    EXPECT_EQ(storage.getInt("Levels", 1), 1);
    ASSERT_TRUE(storage.setInt("Levels", 7));
    ASSERT_TRUE(storage.setInt("Music", 1));
    // The two ends of the 32-bit range. The lowest is written as a subtraction because 2147483648
    // does not fit in an int before the minus sign is applied.
    ASSERT_TRUE(storage.setInt("Coins", -2147483647 - 1));
    ASSERT_TRUE(storage.setInt("CDeathA", 2147483647));
    EXPECT_TRUE(storage.hasKey("Levels"));
  }
  {
    Storage storage(dataDir);  // a restart
    EXPECT_EQ(storage.getInt("Levels"), 7);
    EXPECT_EQ(storage.getInt("Music"), 1);
    EXPECT_EQ(storage.getInt("Coins"), -2147483647 - 1);
    EXPECT_EQ(storage.getInt("CDeathA"), 2147483647);
    ASSERT_TRUE(storage.deleteKey("Music"));
    EXPECT_FALSE(storage.hasKey("Music"));
    EXPECT_EQ(storage.getInt("Music"), 0);
  }
  {
    Storage storage(dataDir);
    EXPECT_FALSE(storage.hasKey("Music"));
    EXPECT_EQ(storage.getInt("Levels"), 7);
    ASSERT_TRUE(storage.deleteAll());
  }
  Storage storage(dataDir);
  EXPECT_TRUE(storage.preferences().empty());
  // None of this is worth a message, not even the first start without a preferences file.
  EXPECT_EQ(Log::global().lines().size(), 0u);
}

TEST_F(StorageTest, FailedPreferenceWriteKeepsThePreviousFile) {
  Storage storage(dataDir);
  ASSERT_TRUE(storage.setInt("Levels", 3));
  // Ignores the name, so the rename of the preferences file fails as well.
  storage.setFaultInjector([](WriteStep step, std::string_view) { return step == WriteStep::Rename; });
  EXPECT_FALSE(storage.setInt("Levels", 4));
  EXPECT_EQ(storage.getInt("Levels"), 4);
  // Memory holds 4 while the disk still holds 3; a fresh Storage sees the disk.
  EXPECT_EQ(Storage(dataDir).getInt("Levels"), 3);
}

// Deeper than any file of ours nests: refused before anything walks it.
const std::string kDeeplyNested =
    "{\"Coins\": 4, \"Levels\": " + std::string(20000, '[') + std::string(20000, ']') + "}";

struct CorruptCase {
  const char* label;
  // A C string ends at its first zero byte, so a case cannot contain one.
  const char* text;
  int32_t coinsKept;  // -1: the whole file is unusable
};

// The copies of damaged preference files kept in the data folder, by content.
std::vector<std::string> keptCopies(const fs::path& folder) {
  std::vector<std::string> copies;
  // The copies end in a suffix the tests do not predict, so they are found by prefix and compared
  // by content. The temporary stream lives until the string has been built from its buffer.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("preferences.json.corrupt-", 0) == 0)
      copies.emplace_back(
          std::istreambuf_iterator<char>(std::ifstream(entry.path(), std::ios::binary).rdbuf()),
          std::istreambuf_iterator<char>());
  std::sort(copies.begin(), copies.end());
  return copies;
}

class StorageCorruptPreferencesTest : public StorageTest,
                                      public ::testing::WithParamInterface<CorruptCase> {};

// A damaged file is kept under a name of its own; the values that are fine are kept; the store
// goes on and writes a sound file next.
TEST_P(StorageCorruptPreferencesTest, IsKeptAsideAndItsGoodValuesStay) {
  // Has to be written before the Storage exists, because the constructor is what reads it.
  writeFile(dataDir / Storage::kPreferencesFile, GetParam().text);
  Storage storage(dataDir);

  // In each case Levels is either bad itself or lost with the whole file, so it falls back to 0.
  EXPECT_EQ(storage.getInt("Levels"), 0);
  // Checked apart from the value: in the "too_small" case Coins is a kept 0, which getInt() alone
  // could not tell from an absent key.
  EXPECT_EQ(storage.hasKey("Coins"), GetParam().coinsKept >= 0);
  if (GetParam().coinsKept >= 0) {
    EXPECT_EQ(storage.getInt("Coins"), GetParam().coinsKept);
  }
  EXPECT_TRUE(Log::global().contains("is damaged"));
  EXPECT_EQ(keptCopies(dataDir), std::vector<std::string>{GetParam().text}) << "kept for inspection";

  ASSERT_TRUE(storage.setInt("Levels", 2));
  // Read by a new Storage, which proves that the file written after the damage is sound.
  EXPECT_EQ(Storage(dataDir).getInt("Levels"), 2);
}

// The numbers lie one step outside the 32-bit range, at 2147483648 and -2147483649, and 1.5 is
// refused rather than rounded. The deeply nested file loses even its good Coins, because it is
// rejected as a whole. Labels become test names, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageCorruptPreferencesTest,
    ::testing::Values(CorruptCase{"truncated", "{\"Levels\": 3, \"Mus", -1},
                      CorruptCase{"binary", "\x01\x02\xff", -1}, CorruptCase{"array", "[1, 2, 3]", -1},
                      CorruptCase{"empty", "", -1}, CorruptCase{"deeply_nested", kDeeplyNested.c_str(), -1},
                      CorruptCase{"string_value", "{\"Levels\": \"3\", \"Coins\": 7}", 7},
                      CorruptCase{"fraction", "{\"Levels\": 1.5, \"Coins\": 7}", 7},
                      CorruptCase{"too_large", "{\"Coins\": 9, \"Levels\": 2147483648}", 9},
                      CorruptCase{"too_small", "{\"Levels\": -2147483649, \"Coins\": 0}", 0}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// A save killed half-way leaves its temporary file; the next start removes it, unless its
// process still runs.
TEST_F(StorageTest, TemporaryFilesOfFinishedProcessesAreRemovedAtStart) {
  // Gives a process id that was real and is now finished. The parent must wait for the child,
  // since an unreaped one would still count as existing.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output inherited from the test program.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);  // a process id that no longer runs
  fs::create_directories(dataDir);
  // A temporary name is a dot, the target name, ".tmp-", the id of the writing process and a
  // further number. The id decides whether the file is stale.
  const std::string stale = ".save.json.tmp-" + std::to_string(child) + "-3";
  // The id of this very process, which is certainly running.
  const std::string running = ".save.json.tmp-" + std::to_string(::getpid()) + "-1";
  for (const std::string& name :
       {stale, running, std::string(".save.json.tmp-notapid-1"), std::string("save.json")})
    writeFile(dataDir / name, "x");
  // Construction alone does the removal; nothing is written or read first.
  Storage storage(dataDir);
  EXPECT_FALSE(fs::exists(dataDir / stale));
  EXPECT_TRUE(fs::exists(dataDir / running));
  EXPECT_TRUE(fs::exists(dataDir / ".save.json.tmp-notapid-1")) << "not a name of ours";
  EXPECT_TRUE(fs::exists(dataDir / "save.json"));
}

// Two damaged starts in a row: the second copy must not replace the first.
TEST_F(StorageTest, EachDamagedPreferenceFileIsKeptUnderItsOwnName) {
  writeFile(dataDir / Storage::kPreferencesFile, "first damage");
  { Storage first(dataDir); }
  writeFile(dataDir / Storage::kPreferencesFile, "second damage");
  { Storage second(dataDir); }
  EXPECT_EQ(keptCopies(dataDir), (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(StorageTest, AnUnreadablePreferenceFileIsLeftInPlaceAndNotWrittenOver) {
  // A folder in place of the file makes reading fail whatever the user's permissions, even for
  // root.
  fs::create_directories(dataDir / Storage::kPreferencesFile);  // cannot be read as a file
  Storage storage(dataDir);
  EXPECT_TRUE(Log::global().contains("cannot be read; it is left in place"));
  // Writing is refused because the unread contents would be lost; damaged contents, by contrast,
  // are first copied aside.
  EXPECT_FALSE(storage.setInt("Levels", 2));
  EXPECT_TRUE(fs::is_directory(dataDir / Storage::kPreferencesFile));
  EXPECT_TRUE(keptCopies(dataDir).empty());
}

// Clears the variables that choose the folder, so the outcome does not depend on the machine, and
// restores them afterwards.
class StorageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"BARNSLIDE_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // Copied at once, as the pointer from getenv may not survive the unsetenv. nullopt marks a
      // variable that was not set, which differs from one set to an empty string.
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Sets the variables from lowest to highest priority and leaves the earlier ones in place, so each
// step also shows that the new one wins. The order of the steps therefore matters.
TEST_F(StorageFolderTest, DefaultFolderFollowsTheEnvironment) {
  ::setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(Storage::defaultFolder(), fs::path("/home/ann/.local/share/barnslide"));
  ::setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(Storage::defaultFolder(), fs::path("/home/ann/.local/share/barnslide"))
      << "empty counts as unset";
  ::setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(Storage::defaultFolder(), fs::path("/xdg/barnslide"));
  ::setenv("BARNSLIDE_DATA_DIR", "/tmp/saves", 1);
  // Taken exactly as given; the other two have a subfolder appended.
  EXPECT_EQ(Storage::defaultFolder(), fs::path("/tmp/saves"));
}

}  // namespace
}  // namespace barn
