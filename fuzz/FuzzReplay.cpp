// The replay parser: any bytes as a replay file. A replay that parses is fed into an input for
// its frames (at most a few hundred), as the headless runner plays it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/input/Input.h"
#include "platform/runner/Replay.h"

namespace {

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  keepInput(barn::fuzz::readFile(std::filesystem::path(BARNSLIDE_TEST_DATA_DIR) / "runner" / "tap.replay"));
  keepInput(barn::fuzz::readFile(std::filesystem::path(BARNSLIDE_TEST_DATA_DIR) / "runner" / "bad.replay"));
  keepInput(
      "# swipe right, a second finger, then keys\n10 touch 0 began 270 300\n12 touch 0 moved 420 300\n"
      "12 touch 1 began 100 100\n13 touch 0 ended 420 300\n14 touch 1 cancelled 100 100\n"
      "15 touch 2 stationary 1.5 -3e2\n40 key F7\n41 key Right\n41 key Escape\n");
  keepInput("0 key Return\r\n\r\n   \n#\n5 touch 3 moved 0 0\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::startingInputMode(writeStartingInputs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<barn::ReplayEvent> events;
  try {
    events = barn::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.replay");
  } catch (const barn::ReplayError&) {
    return 0;
  }
  for (const auto& event : events)
    if (event.line < 1) barn::fuzz::fail("an event without its line number");
  barn::ReplayInput replay(std::move(events));
  barn::Input input;
  const uint64_t frames = std::min<uint64_t>(replay.endFrame() + 1, 300);
  for (uint64_t frame = 0; frame < frames; ++frame) {
    input.beginFrame();
    replay.feed(frame, input);
  }
  return 0;
}
