#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

class AssetStore;

// What a loader gets: the asset's content path and the store, to load what it refers to.
class AssetLoadContext {
 public:
  AssetLoadContext(AssetStore& store, std::string path);
  AssetStore& store() const { return store_; }
  const std::string& path() const { return path_; }
  // The file as messages name it ("content/meshes/Pig.json").
  const std::string& shownPath() const { return shownPath_; }
  // Stops the load with a ContentError about the whole file (faulty values fail through
  // their JsonNode instead).
  [[noreturn]] void fail(const std::string& message) const;

 private:
  AssetStore& store_;
  std::string path_;
  std::string shownPath_;
};

// Makers of assets, by the "type" member of a JSON asset file or by file extension.
// Engine modules register theirs (animation clips, meshes, audio clips, images) at start-up.
class AssetLoaders {
 public:
  // Gets the whole document, named after its file.
  using JsonLoader = std::function<std::unique_ptr<Asset>(const JsonNode&, AssetLoadContext&)>;
  using FileLoader = std::function<std::unique_ptr<Asset>(const std::vector<uint8_t>&, AssetLoadContext&)>;

  static AssetLoaders& global();
  void addJsonLoader(const std::string& typeName, JsonLoader loader);
  // extension with its dot: ".png", ".wav".
  void addFileLoader(const std::string& extension, FileLoader loader);
  const JsonLoader* jsonLoader(const std::string& typeName) const;
  const FileLoader* fileLoader(const std::string& extension) const;

 private:
  std::map<std::string, JsonLoader> json_;
  std::map<std::string, FileLoader> files_;
};

// Loads assets from the content folder once per run and owns them; every scene shares them.
// JSON files ({"type": "SOPlayer", "fields": {...}} or a registered loader's type) and files
// with a registered extension. Paths are relative to the content folder, use "/" and may not
// leave it.
class AssetStore : public EngineSystem {
 public:
  explicit AssetStore(std::filesystem::path contentRoot);
  ~AssetStore() override;

  const std::filesystem::path& contentRoot() const { return root_; }
  // Tells stores apart over a run (never 0, never reused), for what is kept per store.
  uint64_t serial() const { return serial_; }

  // Loads once; throws ContentError naming the file (and field) on any failure.
  Asset& load(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    Asset& asset = load(path);
    T* typed = dynamic_cast<T*>(&asset);
    if (!typed) throw ContentError(displayPath(path) + ": the asset is not of the expected type");
    return *typed;
  }
  bool isLoaded(const std::string& path) const { return assets_.count(path) > 0; }
  size_t loadedCount() const { return assets_.size(); }
  // Adds an asset made by code (generated meshes, sounds) under a path of its own.
  Asset& add(const std::string& path, std::unique_ptr<Asset> asset);

  // Checks a content path: relative, "/"-separated, no "..", no "." or empty parts, and
  // (symbolic links followed) inside the content folder. Returns the full file path, or
  // throws ContentError.
  std::filesystem::path resolve(const std::string& path) const;
  std::string readText(const std::string& path) const;
  std::vector<uint8_t> readBytes(const std::string& path) const;
  // Parses a JSON file; malformed text fails naming the file, the line and the column.
  nlohmann::json readJson(const std::string& path) const;
  // How messages name a content file: the content folder's name, then the path
  // ("content/scenes/Menu.json").
  std::string displayPath(const std::string& path) const;

 private:
  std::filesystem::path root_;
  uint64_t serial_;
  std::map<std::string, std::unique_ptr<Asset>> assets_;
  std::vector<std::string> loading_;  // detects files that include themselves
};

}  // namespace barn
