#include "platform/content/AssetStore.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

namespace fs = std::filesystem;

void AssetLoadContext::fail(const std::string& where, const std::string& message) const {
  std::string shown = store_.displayPath(path_);
  if (where.empty()) throw ContentError(shown + ": " + message);
  throw ContentError(shown + ": " + where + ": " + message);
}

// --- Loaders ---

namespace {

void registerBuiltinLoaders(AssetLoaders& loaders) {
  registerTemplateLoader(loaders);
}

}  // namespace

AssetLoaders& AssetLoaders::global() {
  static AssetLoaders* loaders = [] {
    auto* made = new AssetLoaders();
    registerBuiltinLoaders(*made);
    return made;
  }();
  return *loaders;
}

void AssetLoaders::addJsonLoader(const std::string& typeName, JsonLoader loader) {
  json_[typeName] = std::move(loader);
}

void AssetLoaders::addFileLoader(const std::string& extension, FileLoader loader) {
  std::string key = extension;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
  files_[key] = std::move(loader);
}

const AssetLoaders::JsonLoader* AssetLoaders::jsonLoader(const std::string& typeName) const {
  auto it = json_.find(typeName);
  return it == json_.end() ? nullptr : &it->second;
}

const AssetLoaders::FileLoader* AssetLoaders::fileLoader(const std::string& extension) const {
  std::string key = extension;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
  auto it = files_.find(key);
  return it == files_.end() ? nullptr : &it->second;
}

// --- Data-asset fields ---

namespace {

// Reads the fields of a data asset: other assets may be named, scene objects may not (an
// asset outlives every scene).
class AssetFieldContext : public FieldContext {
 public:
  AssetFieldContext(AssetStore& store, std::string path) : store_(store), path_(std::move(path)) {}

  void setField(std::string field) { field_ = std::move(field); }

  SceneObject* resolveObject(const nlohmann::json& value) override {
    if (value.is_null()) return nullptr;
    fail("a data asset cannot refer to a scene object; set the reference on a component instead");
  }

  Asset* resolveAsset(const nlohmann::json& value, const std::type_info&) override {
    if (value.is_null()) return nullptr;
    std::string target;
    if (!assetReferencePath(value, target))
      fail("expected an asset reference {\"asset\": \"path\"}, found " + value.dump());
    return &store_.load(target);
  }

  [[noreturn]] void fail(const std::string& message) override {
    throw ContentError(store_.displayPath(path_) + ": field \"" + field_ + "\": " + message);
  }

 private:
  AssetStore& store_;
  std::string path_;
  std::string field_;
};

}  // namespace

bool assetReferencePath(const nlohmann::json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  if (value.is_object() && value.size() == 1 && value.contains("asset") && value["asset"].is_string()) {
    out = value["asset"].get<std::string>();
    return true;
  }
  return false;
}

// --- The store ---

AssetStore::AssetStore(fs::path contentRoot) : root_(std::move(contentRoot)) {
  static std::atomic<uint64_t> lastSerial{0};
  serial_ = ++lastSerial;
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(root_), error);
  if (!error) root_ = canonical;
}

AssetStore::~AssetStore() = default;

std::string AssetStore::displayPath(const std::string& path) const {
  std::string folder = root_.filename().string();
  if (folder.empty()) folder = root_.parent_path().filename().string();
  return folder.empty() ? path : folder + "/" + path;
}

namespace {

// Pops the loading stack on every way out of a load.
struct LoadingGuard {
  std::vector<std::string>& stack;
  ~LoadingGuard() { stack.pop_back(); }
};

}  // namespace

Asset& AssetStore::load(const std::string& path) {
  if (auto it = assets_.find(path); it != assets_.end()) return *it->second;

  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    std::string chain;
    auto first = std::find(loading_.begin(), loading_.end(), path);
    for (auto it = first; it != loading_.end(); ++it) chain += *it + " -> ";
    chain += path;
    throw ContentError(displayPath(path) + ": the file includes itself (" + chain + ")");
  }
  resolve(path);  // rejects unsafe paths before anything is read
  loading_.push_back(path);
  LoadingGuard guard{loading_};

  std::unique_ptr<Asset> asset;
  AssetLoadContext context(*this, path);
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  if (extension == ".json") {
    nlohmann::json json = readJson(path);
    if (!json.is_object()) context.fail("", "an asset file must hold a JSON object");
    if (!json.contains("type") || !json["type"].is_string())
      context.fail("", "an asset file needs a \"type\" naming what it holds");
    std::string typeName = json["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::global().find(typeName);
    if (info && info->isAsset()) {
      asset = info->createAsset();
      asset->setPath(path);
      if (json.contains("fields")) {
        const nlohmann::json& fields = json["fields"];
        if (!fields.is_object()) context.fail("\"fields\"", "expected an object of field values");
        AssetFieldContext fieldContext(*this, path);
        for (auto& [name, value] : fields.items()) {
          fieldContext.setField(name);
          const FieldInfo* field = info->field(name);
          if (!field) fieldContext.fail(typeName + " has no field of that name");
          field->read(*asset, value, fieldContext);
        }
      }
      for (auto& [key, value] : json.items())
        if (key != "type" && key != "fields")
          context.fail("\"" + key + "\"", "unknown member (a data asset has \"type\" and \"fields\")");
    } else if (const auto* loader = AssetLoaders::global().jsonLoader(typeName)) {
      asset = (*loader)(json, context);
    } else {
      context.fail("\"type\"", "unknown asset type \"" + typeName + "\"");
    }
  } else if (const auto* loader = AssetLoaders::global().fileLoader(extension)) {
    asset = (*loader)(readBytes(path), context);
  } else {
    context.fail("", "no loader reads files ending in \"" + extension + "\"");
  }
  if (!asset) context.fail("", "the loader made no asset");
  asset->setPath(path);
  Asset& ref = *asset;
  assets_[path] = std::move(asset);
  return ref;
}

Asset& AssetStore::add(const std::string& path, std::unique_ptr<Asset> asset) {
  if (!asset) throw ContentError(path + ": no asset given");
  if (assets_.count(path)) throw ContentError(path + ": an asset of that path is already loaded");
  asset->setPath(path);
  Asset& ref = *asset;
  assets_[path] = std::move(asset);
  return ref;
}

fs::path AssetStore::resolve(const std::string& path) const {
  auto reject = [&](const std::string& why) -> fs::path {
    throw ContentError("content path \"" + path + "\": " + why);
  };
  if (path.empty()) return reject("the path is empty");
  if (path.find('\\') != std::string::npos) return reject("use \"/\" between folders");
  if (path.find('\0') != std::string::npos) return reject("the path holds a NUL character");
  if (path.front() == '/') return reject("the path must be relative to the content folder");
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty()) return reject("the path has an empty part");
    if (part == "..") return reject("the path may not leave the content folder (\"..\")");
    if (part == ".") return reject("the path has a \".\" part");
    if (part.find(':') != std::string::npos) return reject("the path may not name a drive or scheme (\":\")");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  fs::path full = root_ / fs::path(path);
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(full, error);
  if (error) return reject("the path cannot be resolved: " + error.message());
  fs::path relative = canonical.lexically_relative(root_);
  if (relative.empty() || *relative.begin() == "..")
    return reject("the path leads outside the content folder");
  return canonical;
}

std::vector<uint8_t> AssetStore::readBytes(const std::string& path) const {
  fs::path file = resolve(path);
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw ContentError(displayPath(path) + ": the file does not exist");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(displayPath(path) + ": the file cannot be opened");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ContentError(displayPath(path) + ": the file cannot be read");
  return bytes;
}

std::string AssetStore::readText(const std::string& path) const {
  std::vector<uint8_t> bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

nlohmann::json AssetStore::readJson(const std::string& path) const {
  std::string text = readText(path);
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // nlohmann's message starts with "[json.exception.parse_error.101] "; the rest names
    // the line and column.
    std::string message = error.what();
    if (size_t bracket = message.find("] ");
        message.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
      message = message.substr(bracket + 2);
    throw ContentError(displayPath(path) + ": malformed JSON: " + message);
  }
}

}  // namespace barn
