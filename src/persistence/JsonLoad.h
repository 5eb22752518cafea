#pragma once

#include <string>

#include "persistence/Valores.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Storage;

// The save-file component, one per level scene and the first component of it: on creation it
// reads the save file into `valores` (or makes and writes a new save), so that everything
// created after it reads the record from its first frame on.
//
// Files in the data folder: fileName + ".json" (the record, indented JSON) and fileName + ".data"
// (the marker, whose existence marks that the game has run before). A save file that cannot be
// parsed is moved aside to fileName + ".json.corrupt-<UTC time>" and a new save begins.
class JsonLoad : public Component {
 public:
  static inline Ref<JsonLoad> instance;

  std::string fileName = "barnslide-save";
  // Starting values (content): musicActive, actualSkin and the skin arrays survive a new save.
  Valores valores;
  bool blockStartLoad = true;
  bool firstOpenApk = false;

  static void reflect(TypeBuilder<JsonLoad>& type);

  // Writes the record. False (logged) when it could not be written.
  bool SaveDados();
  // Deletes the marker and the save file; the record in memory stays.
  void DeleteArchives();
  void NotificationCardActiveBoolValorCoinsEquals();

  // folder + "/" + fileName + ".json"
  std::string saveFilePath() const;

  void onCreate() override;
  void onStart() override;

 private:
  void LoadDados();
  void checkMarker(Storage& storage);
  // Keeps a save file that could not be parsed under a new name (returned in keptAs); false
  // when that failed.
  bool moveAside(Storage& storage, const std::string& text, std::string& keptAs);

  // The save file at creation could be neither read nor kept aside: it is never overwritten.
  bool saveBlocked_ = false;
};

}  // namespace barn
