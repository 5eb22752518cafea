/*
 * Drives a Device inside a real Engine while its outward effects are captured: opened addresses
 * and rumble lengths land in vectors of the fixture. Messages are read back from the process-wide
 * Log, which the fixture clears before each of its tests so that counts start at zero. Two tests
 * swap in SpawnUrlOpener, one to start a real script and one to fail at starting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/device/Device.h"

namespace barn {
namespace {

// Remembers what it was asked to open instead of starting a browser.
class RecordingOpener : public UrlOpener {
 public:
  explicit RecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
  bool open(const std::string& address) override {
    opened_.push_back(address);
    return true;
  }

 private:
  // Belongs to the caller and must exist for as long as open() can be called.
  std::vector<std::string>& opened_;
};

class DeviceTest : public ::testing::Test {
 protected:
  // All members exist by the time this body runs, so the opener and the callback can refer to
  // vectors declared after the device.
  DeviceTest() {
    Log::global().setEcho(false);
    Log::global().clear();
    device.setUrlOpener(std::make_unique<RecordingOpener>(opened));
    device.setRumble([this](int64_t ms) { rumbles.push_back(ms); });
  }
  Engine engine;
  // Calls into the engine, which therefore has to be declared first.
  Device& device = engine.addSystem<Device>(engine, DeviceSettings{true, 42});
  std::vector<std::string> opened;
  std::vector<int64_t> rumbles;
};

const char* const kShellTrap = "https://x.example/?a=$(touch /tmp/pwned)&b=`id`;c|d";

TEST_F(DeviceTest, ReachabilitySwitchesWhileRunning) {
  EXPECT_TRUE(device.internetReachable());
  device.setInternetReachable(false);
  EXPECT_FALSE(device.internetReachable());
  engine.frame(0.02f);
  EXPECT_FALSE(device.internetReachable());
  device.setInternetReachable(true);
  EXPECT_TRUE(device.internetReachable());
  // One switch to unreachable gives one message; asking again and running a frame add none.
  EXPECT_EQ(Log::global().count("Device: the internet is not reachable"), 1);

  Engine offlineEngine;
  EXPECT_FALSE(offlineEngine.addSystem<Device>(offlineEngine, DeviceSettings{false, 1}).internetReachable());
}

TEST_F(DeviceTest, OnlyWebAddressesReachTheOpener) {
  struct Case {
    std::string address;
    bool opens;
  };
  // The scheme matches in any letter case, a host is required (":443" alone is none), and blanks
  // or control characters refuse the address. The explicit length 19 keeps the NUL after the 18
  // visible characters; without it the text would equal a valid address.
  const Case cases[] = {
      {"https://play.example/store/apps?id=barnslide", true},
      {"http://x.example", true},
      {"HTTPS://X.EXAMPLE/Path", true},
      {"hTtP://user@x.example:8080/#top", true},
      {"https://[2001:db8::1]/", true},
      {kShellTrap, true},
      {"file:///etc/passwd", false},
      {"FILE:///home", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"www.example.com", false},
      {"ftp://x.example", false},
      {"mailto:a@x.example", false},
      {"", false},
      {"https:", false},
      {"https:x.example", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {" https://x.example", false},
      {"-https://x.example", false},
      {"https://x example/", false},
      {"https://x.example/\nrm -rf", false},
      {std::string("https://x.example/\0", 19), false},
      {"httpss://x.example", false},
      {"xhttp://x.example", false},
  };
  for (const auto& c : cases) {
    // Otherwise the refusal message of an earlier row would satisfy the check for a later one.
    opened.clear();
    Log::global().clear();
    EXPECT_EQ(device.openUrl(c.address), c.opens) << c.address;
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{c.address});
    } else {
      EXPECT_TRUE(opened.empty()) << c.address;
      EXPECT_TRUE(Log::global().contains("Device: refused to open")) << c.address;
    }
  }
}

TEST_F(DeviceTest, RefusalLogShowsNoControlCharacters) {
  // The escape byte shows up as '?', while the printable "[2J" after it stays, so the logged text
  // cannot clear a terminal.
  device.openUrl("javascript:\x1b[2Jalert(1)");
  EXPECT_EQ(
      Log::global().count("Device: refused to open 'javascript:?[2Jalert(1)': only http and https addresses "
                          "open in the browser"),
      1);
}

// A program standing in for the browser: writes each argument it got, one per line.
class ArgvRecorder {
 public:
  ArgvRecorder() {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("barnslide-opener-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    script_ = dir_ / "fake-browser";
    // The brackets show where each argument starts and ends. The temporary stream closes with this
    // statement, so the script is fully written before it is made executable.
    std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n";
    ::chmod(script_.c_str(), 0700);
  }
  ~ArgvRecorder() { std::filesystem::remove_all(dir_); }
  std::string script() const { return script_.string(); }
  // Gives an empty string if the script has not run, as its output file is then missing.
  std::string arguments() const {
    std::ifstream in(script_.string() + ".args");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path script_;
};

TEST_F(DeviceTest, RealOpenerPassesTheAddressAsOneUnexpandedArgument) {
  ArgvRecorder browser;
  std::string pwned = (browser.dir() / "pwned").string();
  std::string address = "https://x.example/?a=$(touch " + pwned + ")&b=`id`;c|d&e=$HOME*'\"";
  auto opener = std::make_unique<SpawnUrlOpener>(browser.script());
  // Taken before the move, since the device owns the opener afterwards.
  SpawnUrlOpener& spawner = *opener;
  device.setUrlOpener(std::move(opener));
  ASSERT_TRUE(device.openUrl(address));
  // The script writes its output in another process, so this has to come before reading it.
  spawner.reap(true);
  // A split address would give several bracketed lines, and an expanded $HOME a different text.
  EXPECT_EQ(browser.arguments(), "[" + address + "]\n");
  EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST_F(DeviceTest, OpenerThatCannotStartSaysSo) {
  device.setUrlOpener(std::make_unique<SpawnUrlOpener>("/nonexistent/barnslide-browser"));
  EXPECT_FALSE(device.openUrl("https://x.example"));
  EXPECT_TRUE(Log::global().contains("Device: could not start '/nonexistent/barnslide-browser'"));
}

TEST_F(DeviceTest, QuitAsksTheEngineToEnd) {
  EXPECT_FALSE(engine.quitRequested());
  device.quit();
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(DeviceTest, RandomRangeStaysInsideAndRepeatsForAStartValue) {
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) {
    int value = device.randomRange(-2, 3);
    EXPECT_GE(value, -2);
    EXPECT_LT(value, 3);
    seen.insert(value);
  }
  // The upper bound is excluded: -2 to 3 leaves five values, and 400 draws are ample to meet each.
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty or reversed range gives back its first bound.
  EXPECT_EQ(device.randomRange(5, 5), 5);
  EXPECT_EQ(device.randomRange(7, 3), 7);
  EXPECT_EQ(device.randomRange(4, 5), 4);

  auto sequence = [&](uint64_t start) {
    device.restartRandom(start);
    std::vector<int> values;
    for (int i = 0; i < 20; ++i) values.push_back(device.randomRange(0, 1000));
    return values;
  };
  EXPECT_EQ(sequence(9), sequence(9));
  EXPECT_NE(sequence(9), sequence(10));
}

TEST_F(DeviceTest, VibrateLogsAndRumblesEvenForZero) {
  device.vibrate(0);
  device.vibrate(60);
  device.vibrate(-5);
  // The negative length arrives as 0, which is also why "Vibrate 0 ms" is logged twice.
  EXPECT_EQ(rumbles, (std::vector<int64_t>{0, 60, 0}));
  EXPECT_EQ(Log::global().count("Vibrate 0 ms"), 2);
  EXPECT_EQ(Log::global().count("Vibrate 60 ms"), 1);
}

// Runs without the fixture, so no rumble callback is set. The log is not cleared here either; 30
// ms is a length no other test in this file uses.
TEST(DeviceRumble, WithoutGamepadSupportRunningNothingHappens) {
  Log::global().setEcho(false);
  Engine engine;
  Device& device = engine.addSystem<Device>(engine);
  device.vibrate(0);
  device.vibrate(30);
  EXPECT_EQ(Log::global().count("Vibrate 30 ms"), 1);
}

}  // namespace
}  // namespace barn
