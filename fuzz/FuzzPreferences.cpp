// The preference store: any bytes as the preference file of an empty data folder. A damaged
// file is kept as a copy of its own, byte for byte; whatever the store took must be written back
// so that a new store reads the same values, and a value set afterwards is kept with them.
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

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  keepInput("{}");
  keepInput(R"({"Coins": 1250, "Levels": 3, "Block": 0, "BuyChiken": 1, "CDeathA": 2147483647})");
  keepInput(R"({"ADeathA": -2147483648, "sfx": 1, "Skin": 4})");
  keepInput("{\n    \"Coins\": 10\n}\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::startingInputMode(writeStartingInputs);
  barn::Log::global().setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  barn::Log::global().clear();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path(), ignored);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  barn::fuzz::writeFile(folder() / barn::Storage::kPreferencesFile, bytes);

  barn::Storage first(folder());
  const std::string corrupt = std::string(barn::Storage::kPreferencesFile) + ".corrupt-";
  for (const auto& entry : fs::directory_iterator(folder()))
    if (entry.path().filename().string().rfind(corrupt, 0) == 0 &&
        barn::fuzz::readFile(entry.path()) != bytes)
      barn::fuzz::fail("the copy of a damaged preference file differs from the file");
  if (!first.savePreferences()) barn::fuzz::fail("the preferences could not be written");
  barn::Storage second(folder());
  if (second.preferences() != first.preferences())
    barn::fuzz::fail("the preferences changed when written and read again");
  if (!second.setInt("FuzzKey", 7)) barn::fuzz::fail("a preference could not be set");
  barn::Storage third(folder());
  if (third.getInt("FuzzKey") != 7) barn::fuzz::fail("a preference set after reading the file was not kept");
  for (const auto& [key, value] : second.preferences())
    if (third.getInt(key) != value) barn::fuzz::fail("a preference was lost when another was set");
  return 0;
}
