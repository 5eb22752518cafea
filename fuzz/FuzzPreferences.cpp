// The preference store: any bytes as the preference file of a data folder. A store that took
// the file must write it back so that a new store reads the same values; a file it refused is
// moved aside and the store starts empty.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path path = barn::fuzz::scratchFolder("preferences");
  return path;
}

void writeSeeds(const std::function<void(std::string_view)>& seed) {
  seed("{}");
  seed(R"({"Coins": 1250, "Levels": 3, "Block": 0, "BuyChiken": 1, "CDeathA": 2147483647})");
  seed(R"({"ADeathA": -2147483648, "sfx": 1, "Skin": 4})");
  seed("{\n    \"Coins\": 10\n}\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::seedMode(writeSeeds);
  barn::Log::global().setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  barn::Log::global().clear();
  const fs::path file = folder() / barn::Storage::kPreferencesFile;
  const fs::path aside = folder() / (std::string(barn::Storage::kPreferencesFile) + ".corrupt");
  std::error_code ignored;
  fs::remove(aside, ignored);
  barn::fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

  barn::Storage first(folder());
  if (fs::exists(aside)) {
    if (!first.preferences().empty()) barn::fuzz::fail("a refused preference file left values in the store");
    if (fs::exists(file)) barn::fuzz::fail("a refused preference file was not moved aside");
    return 0;
  }
  if (!first.savePreferences()) barn::fuzz::fail("the preferences could not be written");
  barn::Storage second(folder());
  if (second.preferences() != first.preferences())
    barn::fuzz::fail("the preferences changed when written and read again");
  // A change is kept next to the values read.
  if (!second.setInt("FuzzKey", 7)) barn::fuzz::fail("a preference could not be set");
  barn::Storage third(folder());
  if (third.getInt("FuzzKey") != 7 || third.preferences().size() != second.preferences().size())
    barn::fuzz::fail("a preference set after reading the file was not kept");
  return 0;
}
