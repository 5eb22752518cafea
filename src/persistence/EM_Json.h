#pragma once

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/serialization/JsonText.h"
#include "platform/storage/Storage.h"

namespace barn {

// Indentation of every JSON file the game writes: four spaces per level.
inline constexpr int kJsonIndent = 4;

// Reading and writing plain records as JSON files in the data folder. A record type provides
// `toJson()` (members in declaration order) and `static T fromJson(const nlohmann::json&)`
// (throws std::exception on a member of the wrong type). `path` is the file's base name in the
// storage folder; ".json" is appended here.
struct EM_Json {
  // Writes the record indented, atomically replacing the file. False (logged by the storage)
  // when the write failed; the old file is then intact.
  template <class T>
  static bool SaveFromJson(const T& data, Storage& storage, const std::string& path) {
    return storage.writeAllText(path + ".json", data.toJson().dump(kJsonIndent) + "\n");
  }

  enum class LoadResult { Loaded, Missing, Unreadable, Unparsable };

  // Reads the whole file and builds a new record from it into `dataOut`; `data` is not used.
  // `dataOut` is left untouched unless the result is Loaded; `error` then says what was wrong.
  template <class T>
  static LoadResult LoadFromJson(const T& data, Storage& storage, const std::string& path, T& dataOut,
                                 std::string* error = nullptr) {
    (void)data;
    const std::string name = path + ".json";
    if (!storage.exists(name)) return LoadResult::Missing;
    auto text = storage.readAllText(name);
    if (!text) {
      if (error) *error = "the file cannot be read";
      return LoadResult::Unreadable;
    }
    try {
      T loaded = T::fromJson(parseJsonText(*text));
      dataOut = std::move(loaded);
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return LoadResult::Unparsable;
    }
    return LoadResult::Loaded;
  }
};

}  // namespace barn
