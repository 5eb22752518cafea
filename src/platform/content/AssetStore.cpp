/*
 * Loads content files into shared assets, each kept under its path. AssetStore::load answers from
 * the cache, or reads the file and picks a reader: a registered data-asset type or a JSON loader
 * by the "type" member, a file loader by extension. Reading a data asset calls load again for the
 * assets it refers to, and the stack in loading_ turns a cycle into an error. File reads go
 * through resolve, which turns away paths that lead outside the content root. load stores an asset
 * only once its reader has finished.
 */
#include "platform/content/AssetStore.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

namespace fs = std::filesystem;

// shownPath_ is built from the member path_, since the parameter has been moved from; path_ must
// therefore stay declared before shownPath_.
AssetLoadContext::AssetLoadContext(AssetStore& store, std::string path)
    : store_(store), path_(std::move(path)), shownPath_(store.displayPath(path_)) {}

void AssetLoadContext::fail(const std::string& message) const {
  throw ContentError(ContentLocation{shownPath_, {}, {}, {}}, message);
}

// --- Loaders ---

namespace {

// Works on the table it is given. global() is still initialising its static at this point, so
// calling it from here would re-enter that initialisation, which is undefined behaviour.
void registerBuiltinLoaders(AssetLoaders& loaders) {
  registerTemplateLoader(loaders);
}

}  // namespace

AssetLoaders& AssetLoaders::global() {
  // Made on first use and never deleted, so it can still be used while other statics are destroyed
  // at exit.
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
  // Keys are lower case and include the dot, matching the lookup in fileLoader, so ".WAV" and
  // ".wav" are one entry. A later loader for the same key replaces the earlier one.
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
  explicit AssetFieldContext(AssetStore& store) : store_(store) {}

  SceneObject* resolveObject(const JsonNode& value) override {
    if (value.isNull()) return nullptr;
    value.fail("a data asset cannot refer to a scene object; set the reference on a component instead");
  }

  Asset* resolveAsset(const JsonNode& value, const std::type_info&) override {
    if (value.isNull()) return nullptr;
    // Loads the named asset at once, nested inside the load of the asset being read, so two data
    // assets that name each other end in the cycle error of load.
    return &store_.load(assetReferencePath(value));
  }

 private:
  AssetStore& store_;
};

// {"type": "SOPlayer", "fields": {...}}: a registered data-asset type and its field values.
std::unique_ptr<Asset> readDataAsset(const TypeInfo& type, const JsonNode& document, AssetStore& store) {
  document.allowOnly({"type", "fields"}, "a data asset has \"type\" and \"fields\"");
  std::unique_ptr<Asset> asset = type.createAsset();
  if (std::optional<JsonNode> fields = document.find("fields")) {
    if (!fields->isObject()) fields->expected("an object of field values");
    AssetFieldContext context(store);
    // Field paths start at the field's name, as they do on components.
    JsonOrigin origin{document.origin().file, {}, {}};
    fields->forEachMember([&](const std::string& name, const JsonNode& value) {
      JsonNode named = value.relocated(origin, name);
      const FieldInfo* field = type.field(name);
      if (!field) named.fail(type.name() + " has no field of that name");
      field->read(*asset, named, context);
    });
  }
  return asset;
}

}  // namespace

// --- The store ---

AssetStore::AssetStore(fs::path contentRoot) : root_(std::move(contentRoot)) {
  static std::atomic<uint64_t> lastSerial{0};
  serial_ = ++lastSerial;
  std::error_code error;
  // resolve compares canonical paths against root_, so the root has to be canonical as well; if
  // that fails, it stays as given.
  fs::path canonical = fs::weakly_canonical(fs::absolute(root_), error);
  if (!error) root_ = canonical;
}

AssetStore::~AssetStore() = default;

std::string AssetStore::displayPath(const std::string& path) const {
  std::string folder = root_.filename().string();
  // A root with a trailing slash has an empty filename. Both "/game/content" and "/game/content/"
  // show "a.wav" as "content/a.wav".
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

  // An asset still being loaded is not in the cache yet, so meeting its path again means a cycle.
  // The chain starts at the first occurrence: with menu, a and b loading, a request for a reads "a
  // -> b -> a".
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    std::string chain;
    auto first = std::find(loading_.begin(), loading_.end(), path);
    for (auto it = first; it != loading_.end(); ++it) chain += *it + " -> ";
    chain += path;
    throw ContentError(displayPath(path) + ": the file includes itself (" + chain + ")");
  }
  resolve(path);  // rejects unsafe paths before anything is read
  loading_.push_back(path);
  // Made right after the push, as it pops exactly one entry. Nested loads have removed theirs by
  // then, so that entry is this path.
  LoadingGuard guard{loading_};

  std::unique_ptr<Asset> asset;
  AssetLoadContext context(*this, path);
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  // JSON is handled before the extension table, so a file loader registered for ".json" would not
  // be consulted.
  if (extension == ".json") {
    nlohmann::json json = readJson(path);
    JsonNode document(json, JsonOrigin{context.shownPath(), {}, {}});
    if (!document.isObject()) context.fail("an asset file must hold a JSON object");
    if (!document.has("type")) context.fail("an asset file needs a \"type\" naming what it holds");
    JsonNode type = document.member("type");
    const std::string& typeName = type.string();
    const TypeInfo* info = TypeRegistry::global().find(typeName);
    // A registered data-asset type wins over a JSON loader of the same name; a registered type
    // that is not an asset still falls through to the loaders.
    if (info && info->isAsset()) {
      asset = readDataAsset(*info, document, *this);
    } else if (const auto* loader = AssetLoaders::global().jsonLoader(typeName)) {
      asset = (*loader)(document, context);
    } else {
      type.fail("unknown asset type \"" + typeName + "\"");
    }
  } else if (const auto* loader = AssetLoaders::global().fileLoader(extension)) {
    asset = (*loader)(readBytes(path), context);
  } else {
    context.fail("no loader reads files ending in \"" + extension + "\"");
  }
  if (!asset) context.fail("the loader made no asset");
  asset->setPath(path);
  Asset& ref = *asset;
  // Stored last, so a failed load leaves nothing behind and the next call tries again. The
  // reference points at the heap object, which does not move when the map grows.
  assets_[path] = std::move(asset);
  return ref;
}

Asset& AssetStore::add(const std::string& path, std::unique_ptr<Asset> asset) {
  if (!asset) throw ContentError(path + ": no asset given");
  // Replacing an asset would destroy one that callers may still refer to, so a second one is
  // refused. The path is not resolved here, so it need not name a file.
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
  // The text checks above cannot see symbolic links, so the resolved path is compared too: with
  // root /game/content, a link to /game/other/a.wav gives ../other/a.wav and is refused.
  fs::path relative = canonical.lexically_relative(root_);
  if (relative.empty() || *relative.begin() == "..")
    return reject("the path leads outside the content folder");
  return canonical;
}

namespace {

// Reads a whole file in one go, its size first (taking it a character at a time costs as much
// as parsing it), as bytes or as text.
template <class Buffer>
Buffer readWholeFile(const AssetStore& store, const std::string& path) {
  fs::path file = store.resolve(path);
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    throw ContentError(store.displayPath(path) + ": the file does not exist");
  // Opening at the end makes tellg return the size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) throw ContentError(store.displayPath(path) + ": the file cannot be opened");
  Buffer buffer(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(reinterpret_cast<char*>(buffer.data()), size);
  // Also catches a file that became shorter after its size was taken. An empty file passes and
  // gives an empty buffer.
  if (!in || in.gcount() != size) throw ContentError(store.displayPath(path) + ": the file cannot be read");
  return buffer;
}

}  // namespace

std::vector<uint8_t> AssetStore::readBytes(const std::string& path) const {
  return readWholeFile<std::vector<uint8_t>>(*this, path);
}

std::string AssetStore::readText(const std::string& path) const {
  return readWholeFile<std::string>(*this, path);
}

nlohmann::json AssetStore::readJson(const std::string& path) const {
  return parseJson(readText(path), displayPath(path));
}

}  // namespace barn
