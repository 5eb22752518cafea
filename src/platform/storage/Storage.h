#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/Engine.h"

namespace barn {

// The moments of an atomic write at which a test may make it fail.
enum class WriteStep { CreateTemporary, Write, Sync, Rename };

// The game's persistent data folder: save files and the integer preference store.
//
// Files are named, never pathed: a name holding "/" or "\", ".", "..", an absolute path or an
// empty name is refused with a log line. Writes are atomic: the text goes to a temporary file
// in the same folder, is flushed to disk and then renamed over the old file, so a failure at
// any point leaves the previous file as it was. The folder is created when first written to.
//
// Preferences are 32-bit integers by key; a key never written reads 0. They live in
// "preferences.json" in the folder, read when the store is made and written atomically after
// every change. A damaged preference file is copied byte for byte to a name of its own
// ("preferences.json.corrupt-<UTC time>") with a log line, and its good values are kept; one that
// cannot be read at all is left in place and not written over for the run.
class Storage : public EngineSystem {
 public:
  static constexpr const char* kPreferencesFile = "preferences.json";

  explicit Storage(std::filesystem::path folder);

  // The folder the command line did not choose: $BARNSLIDE_DATA_DIR, else
  // $XDG_DATA_HOME/barnslide, else ~/.local/share/barnslide, else ./barnslide-data.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  // The folder as text, to which the game appends "/" + a file name.
  std::string persistentDataPath() const { return folder_.string(); }

  // True when `name` is a plain file name inside the folder (logs when it is not).
  bool isSafeName(std::string_view name) const;

  // --- Files ---
  bool exists(std::string_view name) const;
  // The whole file, or nothing when it does not exist or cannot be read (logged).
  std::optional<std::string> readAllText(std::string_view name) const;
  // Replaces the file atomically; false (logged) when anything failed, the old file intact.
  bool writeAllText(std::string_view name, std::string_view text);
  // Bytes are written the same way as text.
  bool writeAllBytes(std::string_view name, std::string_view bytes) { return writeAllText(name, bytes); }
  // How many writes have failed since the start: a run that saved nothing must not look like one
  // that did.
  uint64_t failedWrites() const { return failedWrites_; }
  // Removes the file; true when it is gone afterwards (also when it never existed).
  bool remove(std::string_view name);

  // --- Preferences ---
  int32_t getInt(const std::string& key, int32_t fallback = 0) const;
  // False when the preference file could not be written; the value is kept in memory.
  bool setInt(const std::string& key, int32_t value);
  bool hasKey(const std::string& key) const { return preferences_.count(key) > 0; }
  bool deleteKey(const std::string& key);
  bool deleteAll();
  // Writes the preferences now (done after every change already).
  bool savePreferences();
  const std::map<std::string, int32_t>& preferences() const { return preferences_; }

  // For tests: called before each step of an atomic write; returning true makes that step fail.
  using FaultInjector = std::function<bool(WriteStep step, std::string_view name)>;
  void setFaultInjector(FaultInjector injector) { faultInjector_ = std::move(injector); }

 private:
  bool ensureFolder();
  bool writeFile(std::string_view name, std::string_view text);
  void removeStaleTemporaries();
  bool injectFault(WriteStep step, std::string_view name) const {
    return faultInjector_ && faultInjector_(step, name);
  }
  void loadPreferences();

  std::filesystem::path folder_;
  std::map<std::string, int32_t> preferences_;
  FaultInjector faultInjector_;
  uint64_t temporaryCounter_ = 0;
  uint64_t failedWrites_ = 0;
  bool preferencesBlocked_ = false;  // the file on disk could not be read or kept: never written over
};

}  // namespace barn
