/*
 * Plays back a text script of touches and key presses, one event a line, each tagged with a frame.
 * fromFile checks and reads the file, parseReplay turns its text into events or throws ReplayError
 * at the first bad line, and the constructor sorts them by frame. feed then walks the sorted list
 * with next_, which only moves forward, so frames must be fed in ascending order. A key's release
 * is held over to the following feed call.
 */
#include "platform/runner/Replay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/core/ParseNumber.h"

namespace barn {

namespace {

// Any run of spaces and tabs is one separator, so no word is empty. The words are views into the
// line and last only as long as its text.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::vector<ReplayEvent> parseReplay(std::string_view text, const std::string& fileName) {
  std::vector<ReplayEvent> events;
  int lineNumber = 0;
  size_t start = 0;
  // With <=, text ending in a newline yields one more, empty line, which is skipped below. The
  // last line sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Always throws, so the code after each check can rely on it having passed, such as words[1]
    // existing after the size check.
    auto fail = [&](const std::string& message) {
      throw ReplayError(fmt::format("{}:{}: {} (in \"{}\")", fileName, lineNumber, message, line));
    };

    std::vector<std::string_view> words = splitWords(line);
    // A # starts a comment only as the first character of a line's first word; further along it is
    // an ordinary word and counts towards the number expected.
    if (words.empty() || words[0].front() == '#') continue;

    ReplayEvent event;
    event.line = lineNumber;
    if (!parseNumber(words[0], event.frame))
      fail(fmt::format("the frame \"{}\" is not a whole number", words[0]));
    if (event.frame > ReplayInput::kMaxFrame)
      fail(fmt::format("the frame {} is past the last frame a replay may reach, {}", event.frame,
                       ReplayInput::kMaxFrame));
    if (words.size() < 2) fail("an event needs a kind after the frame: touch or key");

    if (words[1] == "touch") {
      event.kind = ReplayEvent::Kind::Touch;
      if (words.size() != 6) fail("a touch is written FRAME touch FINGER PHASE X Y");
      if (!parseNumber(words[2], event.fingerId) || event.fingerId < 0)
        fail(fmt::format("the finger \"{}\" is not a whole number of 0 or more", words[2]));
      if (!parseTouchPhase(std::string(words[3]), event.phase))
        fail(
            fmt::format("unknown touch phase \"{}\" (began, moved, stationary, ended, cancelled)", words[3]));
      float x = 0, y = 0;
      if (!parseNumber(words[4], x) || !std::isfinite(x))
        fail(fmt::format("the x position \"{}\" is not a number", words[4]));
      if (!parseNumber(words[5], y) || !std::isfinite(y))
        fail(fmt::format("the y position \"{}\" is not a number", words[5]));
      event.position = {x, y};
    } else if (words[1] == "key") {
      event.kind = ReplayEvent::Kind::Key;
      if (words.size() != 3) fail("a key is written FRAME key NAME");
      event.key = std::string(words[2]);
    } else {
      fail(fmt::format("unknown event \"{}\" (touch or key)", words[1]));
    }
    events.push_back(std::move(event));
  }
  return events;
}

ReplayInput::ReplayInput(std::vector<ReplayEvent> events) : events_(std::move(events)) {
  // The sort is stable so that events of one frame keep their order in the file: a touch that
  // began and ended in frame 7 must arrive in that order.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
}

ReplayInput ReplayInput::fromFile(const std::filesystem::path& path) {
  std::error_code error;
  // A failed status query gives a status that does not count as existing, so the next check covers
  // errors as well as absent files.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status))
    throw ReplayError(fmt::format("{}: cannot open the replay file", path.string()));
  // A device or a pipe (/dev/zero) would be read without end.
  if (!std::filesystem::is_regular_file(status))
    throw ReplayError(fmt::format("{}: a replay must be a regular file", path.string()));
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw ReplayError(fmt::format("{}: cannot read the replay file", path.string()));
  if (size > kMaxFileBytes)
    throw ReplayError(fmt::format("{}: the replay file is {} bytes; at most {} are read", path.string(), size,
                                  kMaxFileBytes));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReplayError(fmt::format("{}: cannot open the replay file", path.string()));
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // The file may have shrunk since it was measured, so the text is cut to what was read. Coming up
  // short sets eof and fail but not bad, so only a real read error throws below. If the file grew,
  // the extra bytes are ignored.
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) throw ReplayError(fmt::format("{}: cannot read the replay file", path.string()));
  return ReplayInput(parseReplay(text, path.string()));
}

// Releases go first, so a key pressed again in the next frame is seen to go up and then down.
// Because the test is <=, skipped frames lose nothing: with events at 3 and 5, feed(4) sends the
// first and feed(6) the second.
void ReplayInput::feed(uint64_t frame, Input& input) {
  for (const std::string& key : releaseNext_) input.feedKeyUp(key);
  releaseNext_.clear();
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const ReplayEvent& event = events_[next_];
    if (event.kind == ReplayEvent::Kind::Touch) {
      input.feedTouch(event.fingerId, event.phase, event.position);
    } else {
      input.feedKeyDown(event.key);
      releaseNext_.push_back(event.key);
    }
  }
}

// One past the last event, which leaves a frame for the final key release: a key at frame 120
// gives 121, and feeding 121 lets it go. The sort makes back() the latest event.
uint64_t ReplayInput::endFrame() const {
  return events_.empty() ? 0 : events_.back().frame + 1;
}

}  // namespace barn
