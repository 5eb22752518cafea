/*
 * Follows a replay from its text to what the game sees. The first tests parse text into events or
 * expect a ReplayError that names the file and line; the next read files from disk, with their
 * size limit and their sorting by frame. The last ones hand a replay to a real engine and step it,
 * where the first call of frame is frame 0 and each further call is the next one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/runner/Replay.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

using ::testing::HasSubstr;

TEST(ReplayParseTest, ReadsTouchesAndKeysSkippingBlanksAndComments) {
  const std::string text =
      "# a swipe up, then the debug key\n"
      "\n"
      "10 touch 0 began 270 300\r\n"
      "   \t\n"
      "12\ttouch 1 moved 270.5 -4.25\n"
      "  # indented comment\n"
      "13 touch 0 cancelled 0 0\n"
      "13 touch 0 Canceled 0 0\n"
      "40 key F7\n"
      "41 key Return";  // no final newline
  std::vector<ReplayEvent> events = parseReplay(text, "swipe.replay");
  // Of the ten lines, 1, 2, 4 and 6 are blank or comments, which leaves six events.
  ASSERT_EQ(events.size(), 6u);

  EXPECT_EQ(events[0].frame, 10u);
  EXPECT_EQ(events[0].kind, ReplayEvent::Kind::Touch);
  EXPECT_EQ(events[0].fingerId, 0);
  EXPECT_EQ(events[0].phase, TouchPhase::Began);
  EXPECT_EQ(events[0].position, Vector2(270, 300));
  // Lines count from 1 and the skipped ones count too, so the number matches what an editor shows.
  EXPECT_EQ(events[0].line, 3);

  EXPECT_EQ(events[1].fingerId, 1);
  EXPECT_EQ(events[1].phase, TouchPhase::Moved);
  EXPECT_EQ(events[1].position, Vector2(270.5f, -4.25f));
  EXPECT_EQ(events[1].line, 5);
  // Both spellings, "cancelled" and "Canceled", give the same phase.
  EXPECT_EQ(events[2].phase, TouchPhase::Canceled);
  EXPECT_EQ(events[3].phase, TouchPhase::Canceled);

  EXPECT_EQ(events[4].kind, ReplayEvent::Kind::Key);
  EXPECT_EQ(events[4].key, "F7");
  EXPECT_EQ(events[4].frame, 40u);
  EXPECT_EQ(events[5].key, "Return");
  EXPECT_EQ(events[5].line, 10);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct MalformedCase {
  const char* label;
  const char* line;
  const char* message;
};

class ReplayMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ReplayMalformedTest, NamesTheFileTheLineAndTheProblem) {
  // The bad line stands third, between two valid events, so the 3 in the message shows that the
  // header comment is counted.
  const std::string text = std::string("# header\n0 key Escape\n") + GetParam().line + "\n5 key Right\n";
  try {
    parseReplay(text, "tests/level.replay");
    FAIL() << "expected an error";
  } catch (const ReplayError& error) {
    EXPECT_THAT(error.what(), HasSubstr("tests/level.replay:3: "));
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
  }
}

// The largest frame is the highest value 64 bits can hold: it reads as a number and has to be
// refused by its range, since one more would wrap round to 0. "nan" is refused although the
// standard number parsers accept that spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayMalformedTest,
    ::testing::Values(
        MalformedCase{"frame_not_a_number", "ten touch 0 began 1 2", "the frame \"ten\""},
        MalformedCase{"negative_frame", "-1 key Right", "the frame \"-1\""},
        MalformedCase{"fractional_frame", "1.5 key Right", "the frame \"1.5\""},
        MalformedCase{"largest_frame", "18446744073709551615 key Right",
                      "past the last frame a replay may reach"},
        MalformedCase{"frame_alone", "12", "needs a kind"},
        MalformedCase{"unknown_kind", "12 swipe up", "unknown event \"swipe\""},
        MalformedCase{"touch_too_short", "12 touch 0 began 1", "FRAME touch FINGER PHASE X Y"},
        MalformedCase{"touch_too_long", "12 touch 0 began 1 2 3", "FRAME touch FINGER PHASE X Y"},
        MalformedCase{"finger_not_a_number", "12 touch a began 1 2", "the finger \"a\""},
        MalformedCase{"negative_finger", "12 touch -1 began 1 2", "the finger \"-1\""},
        MalformedCase{"unknown_phase", "12 touch 0 pressed 1 2", "unknown touch phase \"pressed\""},
        MalformedCase{"bad_x", "12 touch 0 began 1x 2", "the x position \"1x\""},
        MalformedCase{"bad_y", "12 touch 0 began 1 nan", "the y position \"nan\""},
        MalformedCase{"key_without_name", "12 key", "FRAME key NAME"},
        MalformedCase{"key_with_two_names", "12 key Left Right", "FRAME key NAME"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(ReplayFileTest, MissingFileIsAnErrorNamingIt) {
  try {
    ReplayInput::fromFile("/nonexistent/folder/input.replay");
    FAIL() << "expected an error";
  } catch (const ReplayError& error) {
    EXPECT_THAT(error.what(), HasSubstr("/nonexistent/folder/input.replay: cannot open"));
  }
}

TEST(ReplayFileTest, AFileLargerThanAReplayCanBeIsRefusedUnread) {
  std::random_device random;
  auto path =
      std::filesystem::temp_directory_path() / ("barnslide-big-" + std::to_string(random()) + ".replay");
  {
    std::ofstream out(path);
    // With its newline a line is 1024 bytes. At a limit of 16777216 bytes the loop runs 16385
    // times and ends one line above it. The lines are all comments, so nothing but the size can be
    // the error.
    const std::string line(1023, '#');
    for (uintmax_t written = 0; written <= ReplayInput::kMaxFileBytes; written += 1024) out << line << "\n";
  }
  try {
    ReplayInput::fromFile(path);
    // FAIL would return from the test here and leave the big file on disk; ADD_FAILURE goes on to
    // the removal below.
    ADD_FAILURE() << "expected an error";
  } catch (const ReplayError& error) {
    EXPECT_THAT(error.what(), HasSubstr("at most 16777216 are read"));
  }
  std::filesystem::remove(path);
}

TEST(ReplayFileTest, ReadsAFileFromDisk) {
  std::random_device random;
  auto path =
      std::filesystem::temp_directory_path() / ("barnslide-replay-" + std::to_string(random()) + ".replay");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before it is
  // read. The later frame is written first to show the sorting.
  std::ofstream(path) << "3 key F1\n1 touch 2 began 5 6\n";
  ReplayInput replay = ReplayInput::fromFile(path);
  std::filesystem::remove(path);
  ASSERT_EQ(replay.events().size(), 2u);
  EXPECT_EQ(replay.events()[0].frame, 1u) << "events are played in frame order";
  // The end is the frame after the last event: 3 + 1.
  EXPECT_EQ(replay.endFrame(), 4u);
}

// The replay driving a real engine: what components see in Input frame by frame.
class ReplayFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::global().setEcho(false); }
  void play(const std::string& text) {
    // The engine gets a bare pointer, so the replay is kept in a member that outlives this call.
    replay = std::make_unique<ReplayInput>(parseReplay(text, "test.replay"));
    engine.setInputSource(replay.get());
  }
  Engine engine;
  std::unique_ptr<ReplayInput> replay;
};

TEST_F(ReplayFeedTest, TouchesArriveAtTheirFrames) {
  play(
      "1 touch 0 began 100 200\n"
      "3 touch 0 moved 100 260\n"
      "4 touch 0 ended 100 300\n");
  engine.frame(1 / 60.f);  // frame 0
  EXPECT_EQ(engine.input().touchCount(), 0);
  engine.frame(1 / 60.f);  // frame 1
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Began);
  EXPECT_EQ(engine.input().touch(0)->position, Vector2(100, 200));
  engine.frame(1 / 60.f);  // frame 2: the finger rests
  ASSERT_EQ(engine.input().touchCount(), 1);
  // The replay has no event for frame 2, yet the touch stays in the list until it ends.
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Stationary);
  engine.frame(1 / 60.f);  // frame 3
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Moved);
  // The way since the previous frame: from y 200 to y 260.
  EXPECT_EQ(engine.input().touch(0)->deltaPosition, Vector2(0, 60));
  engine.frame(1 / 60.f);  // frame 4
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Ended);
  engine.frame(1 / 60.f);  // frame 5
  // An ended touch is still reported in its last frame and is gone in the next.
  EXPECT_EQ(engine.input().touchCount(), 0);
}

TEST_F(ReplayFeedTest, KeyIsPressedForOneFrameAndCanBePressedAgain) {
  play("0 key F7\n1 key F7\n3 key Right\n3 key Escape\n");
  engine.frame(1 / 60.f);  // frame 0
  EXPECT_TRUE(engine.input().keyDown("F7"));
  EXPECT_TRUE(engine.input().keyHeld("F7"));
  engine.frame(1 / 60.f);  // frame 1: released and pressed again
  EXPECT_TRUE(engine.input().keyDown("F7"));
  engine.frame(1 / 60.f);  // frame 2
  EXPECT_FALSE(engine.input().keyDown("F7"));
  EXPECT_FALSE(engine.input().keyHeld("F7"));
  engine.frame(1 / 60.f);  // frame 3
  // The replay presses Right first; the keys come out in alphabetical order, not in the order of
  // the file.
  EXPECT_THAT(engine.input().keysDownThisFrame(), ::testing::ElementsAre("Escape", "Right"));
  engine.frame(1 / 60.f);
  EXPECT_TRUE(engine.input().keysDownThisFrame().empty());
}

}  // namespace
}  // namespace barn
