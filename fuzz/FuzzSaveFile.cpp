// The save file: any bytes as the save file in a data folder, read by the loader the save
// component uses. A record that loads is saved and loaded again and must come back the same,
// and its second save must write the same text as its first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "persistence/EM_Json.h"
#include "persistence/Valores.h"
#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace {

constexpr const char* kSave = "fuzz-save";

barn::Storage& storage() {
  static barn::Storage store(barn::fuzz::scratchFolder("save"));
  return store;
}

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  barn::Valores fresh;
  keepInput(fresh.toJson().dump(barn::kJsonIndent) + "\n");
  barn::Valores played;
  played.ZeroAll();
  played.actualLevel = 3;
  played.actualCoins = 1250;
  played.actualSkin = 2;
  played.dificuty = 1;
  played.skinPurchase[0] = played.skinPurchase[2] = true;
  played.whatCardActiveInList[5] = true;
  played.socialMidias[1] = true;
  keepInput(played.toJson().dump(barn::kJsonIndent) + "\n");
  keepInput(played.toJson().dump());
  // An older save with short flag arrays and an unknown member.
  keepInput(
      R"({"sfxActive": false, "actualLevel": 2, "skinPurchase": [true, false], "extra": {"a": [1, 2.5]}})");
  keepInput(
      R"({"actualCoins": 2147483647, "actualLevel": -2147483648, "cardShopList": [null, "HUD/Shop/Card"]})");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::startingInputMode(writeStartingInputs);
  barn::Log::global().setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using barn::EM_Json;
  barn::Storage& store = storage();
  barn::Log::global().clear();
  barn::fuzz::writeFile(store.folder() / (std::string(kSave) + ".json"),
                        std::string_view(reinterpret_cast<const char*>(data), size));

  barn::Valores first;
  std::string error;
  if (EM_Json::LoadFromJson(first, store, kSave, first, &error) != EM_Json::LoadResult::Loaded) return 0;

  if (!EM_Json::SaveFromJson(first, store, kSave)) barn::fuzz::fail("a loaded record could not be saved");
  const std::string firstText = barn::fuzz::readFile(store.folder() / (std::string(kSave) + ".json"));
  barn::Valores second;
  if (EM_Json::LoadFromJson(second, store, kSave, second, &error) != EM_Json::LoadResult::Loaded)
    barn::fuzz::fail("a saved record does not load again: " + error);
  if (second.toJson() != first.toJson())
    barn::fuzz::fail("the record changed through save and load:\n" + first.toJson().dump() + "\n" +
                     second.toJson().dump());
  if (!EM_Json::SaveFromJson(second, store, kSave)) barn::fuzz::fail("a reloaded record could not be saved");
  if (barn::fuzz::readFile(store.folder() / (std::string(kSave) + ".json")) != firstText)
    barn::fuzz::fail("saving the reloaded record wrote different text");
  return 0;
}
