/*
 * Loads the player's record when the scene is created and writes it back on request. onCreate
 * first checks the marker file, then either loads the save or starts a new one, and onStart
 * rebuilds the shop card list from the loaded flags. Every failed load ends in ZeroAll; whether
 * the new record may then be written depends on whether the old file could be kept under another
 * name. If not, saveBlocked_ makes each later SaveDados of this component refuse.
 */
#include "persistence/JsonLoad.h"

#include <ctime>
#include <vector>

#include "persistence/BinaryFormatterInPersist.h"
#include "persistence/EM_Json.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"

namespace barn {

namespace {

// Older saves may hold shorter flag arrays; 48 entries or fewer are brought to the full 50
// (the entries they had are kept, the new ones are false).
void growShortArray(std::vector<bool>& flags) {
  // With 50 slots the limit is 48: an array of 30 grows to 50, while a longer one is never cut.
  if (flags.size() <= Valores::kSkinSlots - 2) flags.resize(Valores::kSkinSlots, false);
}

// The stamp has only digits, T and Z, no colons, so it can be part of a file name on any platform.
std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

void JsonLoad::reflect(TypeBuilder<JsonLoad>& type) {
  type.field("fileName", &JsonLoad::fileName)
      .field("valores", &JsonLoad::valores)
      .operation("SaveDados", &JsonLoad::SaveDados)
      .operation("DeleteArchives", &JsonLoad::DeleteArchives)
      .operation("NotificationCardActiveBoolValorCoinsEquals",
                 &JsonLoad::NotificationCardActiveBoolValorCoinsEquals);
}

std::string JsonLoad::saveFilePath() const {
  Storage* storage = engine().system<Storage>();
  const std::string folder = storage ? storage->persistentDataPath() : std::string();
  return folder + "/" + fileName + ".json";
}

void JsonLoad::onCreate() {
  claimInstance(instance, this);
  Storage* storage = engine().system<Storage>();
  if (!storage) {
    // blockStartLoad is cleared on this path too, and ZeroAll still gives later components a
    // usable record.
    log().error("JsonLoad: the game has no data folder; playing with a new record that is not saved");
    valores.ZeroAll();
    blockStartLoad = false;
    return;
  }
  checkMarker(*storage);
  // True means that the load is still to be done, despite the name; it is cleared afterwards. With
  // false, valores would keep the values it came with.
  if (blockStartLoad) {
    // A save file is loaded whenever there is one, even on a run that found no marker file:
    // the progress in it belongs to the player.
    if (storage->exists(fileName + ".json")) {
      LoadDados();
    } else {
      valores.ZeroAll();
      SaveDados();
    }
    blockStartLoad = false;
  }
}

// Waits for onStart because the list needs the UIManager and ShopSistem instances, which do not
// exist yet when this component, the first of the scene, is created.
void JsonLoad::onStart() {
  valores.RecalculedList();
}

void JsonLoad::checkMarker(Storage& storage) {
  const std::string marker = fileName + ".data";
  if (!storage.exists(marker)) {
    // False on the run that finds no marker, true on later ones. The marker is written at once, so
    // the next creation already takes the other branch.
    firstOpenApk = false;
    const auto bytes = BinaryFormatterInPersist{true}.toBytes();
    storage.writeAllBytes(marker,
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    log().info("Arquivo Não existe");
    return;
  }
  // Only the marker's existence matters; its record is read and put away.
  if (auto text = storage.readAllText(marker)) {
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    if (!BinaryFormatterInPersist::fromBytes(bytes))
      log().warning("The marker file " + storage.persistentDataPath() + "/" + marker +
                    " is damaged; it is left as it is");
  }
  firstOpenApk = true;
}

void JsonLoad::LoadDados() {
  Storage& storage = *engine().system<Storage>();
  std::string error;
  // valores can be both arguments because it is replaced only after a complete parse. After a
  // failure it still holds its starting values, which is why ZeroAll can leave musicActive and the
  // skin arrays to them.
  switch (EM_Json::LoadFromJson(valores, storage, fileName, valores, &error)) {
    case EM_Json::LoadResult::Loaded:
      log().info("Estou salvando em: " + saveFilePath());
      return;
    // Reached only if the file vanished after onCreate saw it; treated like a first start.
    case EM_Json::LoadResult::Missing:
      valores.ZeroAll();
      SaveDados();
      return;
    case EM_Json::LoadResult::Unreadable:
      // Nothing of it can be kept aside, so it is not overwritten either: this run plays with
      // a new record in memory.
      log().error("The save file " + saveFilePath() +
                  " cannot be read; it is left untouched and this run starts from a new record that is not "
                  "saved over it");
      valores.ZeroAll();
      saveBlocked_ = true;
      return;
    case EM_Json::LoadResult::Unparsable: {
      // LoadFromJson hands back only the error, so the damaged text is read again to be copied.
      const auto text = storage.readAllText(fileName + ".json");
      std::string keptAs;
      if (!text || !moveAside(storage, *text, keptAs)) {
        log().error("The save file " + saveFilePath() + " is damaged (" + error +
                    ") and could not be kept aside; it is left untouched and this run starts from a new "
                    "record that is not saved over it");
        valores.ZeroAll();
        saveBlocked_ = true;
        return;
      }
      log().error("The save file " + saveFilePath() + " is damaged (" + error + "); it was kept as " +
                  storage.persistentDataPath() + "/" + keptAs + " and a new save begins");
      valores.ZeroAll();
      SaveDados();
      return;
    }
  }
}

// Copies first and deletes second, so a failed write leaves the original in place. If only the
// delete fails, the copy stays but the result is false, and the caller then blocks saving. A name
// already taken gets a number: base, then base-2, base-3.
bool JsonLoad::moveAside(Storage& storage, const std::string& text, std::string& keptAs) {
  const std::string base = fileName + ".json.corrupt-" + utcStamp();
  std::string name = base;
  for (int n = 2; storage.exists(name); ++n) name = base + "-" + std::to_string(n);
  if (!storage.writeAllText(name, text)) return false;
  if (!storage.remove(fileName + ".json")) return false;
  keptAs = name;
  return true;
}

// The arrays are lengthened before any check, so the record in memory has its full slots even when
// the save is refused or fails.
bool JsonLoad::SaveDados() {
  growShortArray(valores.whatCardActiveInList);
  growShortArray(valores.skinPurchase);
  Storage* storage = engine().system<Storage>();
  if (!storage) {
    log().error("JsonLoad: the game has no data folder; the record was not saved");
    return false;
  }
  if (saveBlocked_) {
    log().error("The save file " + saveFilePath() +
                " could not be read at the start of the scene; it is not overwritten");
    return false;
  }
  if (!EM_Json::SaveFromJson(valores, *storage, fileName)) {
    log().error("The save could not be written to " + saveFilePath() + "; the previous save is kept");
    return false;
  }
  log().info("Estou salvando em: " + saveFilePath());
  return true;
}

// The two removals are independent: a failure of the first does not stop the second. The record in
// memory is kept, so a later SaveDados creates the save file again, whereas the marker returns
// only through checkMarker at the next creation.
void JsonLoad::DeleteArchives() {
  log().info("Você deletou o arquivo: " + saveFilePath());
  Storage* storage = engine().system<Storage>();
  if (!storage) return;
  if (!storage->remove(fileName + ".data"))
    log().error("The marker file " + storage->persistentDataPath() + "/" + fileName +
                ".data could not be deleted");
  if (!storage->remove(fileName + ".json"))
    log().error("The save file " + saveFilePath() + " could not be deleted");
}

// Works the flag out afresh from whatCardActiveInList: one pending card is enough for true, and an
// empty array gives false.
void JsonLoad::NotificationCardActiveBoolValorCoinsEquals() {
  valores.valorCoinsEqualPriceSkin = false;
  for (bool pending : valores.whatCardActiveInList)
    if (pending) {
      valores.valorCoinsEqualPriceSkin = true;
      break;
    }
}

}  // namespace barn
