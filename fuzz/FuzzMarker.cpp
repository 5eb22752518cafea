// The marker file: any bytes read as the marker's record and as a general binary record. A
// stream that reads must be written back and read again to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "FuzzSupport.h"
#include "persistence/BinaryFormatterInPersist.h"
#include "platform/serialization/Nrbf.h"

namespace {

// Copies each byte as it is, zeros included, so the result serves both as a view for keepInput and
// as a value that != can compare.
std::string text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  keepInput(text(barn::BinaryFormatterInPersist{true}.toBytes()));
  keepInput(text(barn::BinaryFormatterInPersist{false}.toBytes()));
  barn::NrbfRecord record;
  record.className = "Record";
  // The literal types pick the stored kind: 0.5f goes in as a float, while 1e300, beyond a float's
  // range, goes in as a double.
  record.members = {
      {"flag", true}, {"count", int32_t{-7}}, {"ratio", 0.5f}, {"exact", 1e300}, {"name", "Pig"}};
  keepInput(text(barn::writeNrbf(record)));
}

bool sameRecord(const barn::NrbfRecord& a, const barn::NrbfRecord& b) {
  if (a.className != b.className || a.libraryName != b.libraryName || a.members.size() != b.members.size())
    return false;
  // The sizes were found equal above, so i is in range for both lists; members must also match in
  // order.
  for (size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].name != b.members[i].name || a.members[i].value.index() != b.members[i].value.index())
      return false;
    // Compared by their bytes: a NaN read back is the same NaN.
    if (text(barn::writeNrbf({a.className, a.libraryName, {a.members[i]}})) !=
        text(barn::writeNrbf({b.className, b.libraryName, {b.members[i]}})))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With BARNSLIDE_FUZZ_STARTS set, this call writes start-0 to start-2 and exits the process;
  // otherwise it returns and fuzzing goes on.
  barn::fuzz::startingInputMode(writeStartingInputs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);

  // Bytes refused here are no failure; they still go to the general reader below.
  if (auto marker = barn::BinaryFormatterInPersist::fromBytes(bytes)) {
    // Testing again first keeps the comparison from dereferencing an empty result.
    auto again = barn::BinaryFormatterInPersist::fromBytes(marker->toBytes());
    if (!again || again->firstBeginGame != marker->firstBeginGame)
      barn::fuzz::fail("a marker record changed when written and read again");
  }

  barn::NrbfRecord record;
  std::string error;
  if (barn::readNrbf(bytes, record, &error)) {
    barn::NrbfRecord again;
    if (!barn::readNrbf(barn::writeNrbf(record), again, &error))
      barn::fuzz::fail("a record that was read does not read again once written: " + error);
    // Reached only with both records read, since fail aborts and never returns.
    if (!sameRecord(record, again)) barn::fuzz::fail("a record changed when written and read again");
  }
  return 0;
}
