// The content loaders: the first byte picks a kind of content file (scene, object template,
// mesh, animation, synth clip), the rest is written as such a file into a copy of the game's
// content and loaded through the real loaders, with the game's types registered. A template
// that loads is also copied into a scene. Failing with a content error is fine; anything else
// that escapes is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "game_registration.h"
#include "platform/content/ContentEngine.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* folder;  // of the real content, for the starting inputs
  const char* path;    // where the input is written
};
// The first byte of an input, modulo the count, picks one of these.
constexpr Kind kKinds[] = {
    {"scenes", "scenes/Fuzz.json"}, {"templates", "templates/Fuzz.json"},
    {"meshes", "meshes/Fuzz.json"}, {"animations", "animations/Fuzz.json"},
    {"audio", "audio/Fuzz.json"},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr const char* kTemplateUse = "scenes/FuzzTemplateUse.json";

const fs::path& contentCopy() {
  static const fs::path root = [] {
    fs::path folder = barn::fuzz::scratchFolder("content");
    fs::copy(barn::fuzz::contentFolder(), folder, fs::copy_options::recursive);
    barn::fuzz::writeFile(folder / kTemplateUse, R"({"objects": [{"template": "templates/Fuzz.json"}]})");
    return folder;
  }();
  return root;
}

// A level's sub-stages B and C: the same devices as its A, placed elsewhere. Each of the sixty
// level scenes builds its level, a few tenths of a second under the sanitizers, so all of them
// would use up a short run before its first mutation; the A of every level stays.
bool isLaterSubStage(const fs::path& scene) {
  const std::string name = scene.stem().string();
  if (!name.starts_with("FasesOficiais - ") || name.size() < 2) return false;
  const char last = name.back(), before = name[name.size() - 2];
  return (last == 'B' || last == 'C') && before >= '0' && before <= '9';
}

void writeStartingInputs(const std::function<void(std::string_view)>& keepInput) {
  for (size_t kind = 0; kind < kKindCount; ++kind) {
    const fs::path folder = barn::fuzz::contentFolder() / kKinds[kind].folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".json" && !isLaterSubStage(entry.path()))
        keepInput(std::string(1, static_cast<char>(kind)) + barn::fuzz::readFile(entry.path()));
  }
  // Data assets go in as templates: the same loader dispatch, then a failed copy.
  for (const auto& entry : fs::recursive_directory_iterator(barn::fuzz::contentFolder() / "assets"))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      keepInput(std::string(1, '\1') + barn::fuzz::readFile(entry.path()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  barn::fuzz::startingInputMode(writeStartingInputs);
  barn::Log::global().setEcho(false);
  contentCopy();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t kind = data[0] % kKindCount;
  const std::string path = kKinds[kind].path;
  barn::fuzz::writeFile(contentCopy() / path,
                        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  barn::Log::global().clear();

  // A new engine for every input: the asset store keeps what it loaded once for its whole life.
  barn::Engine engine;
  try {
    barn::ContentLibrary& library = barn::attachContent(engine, contentCopy(), barn::registerAllTypes);
    if (kind == 0) {
      library.buildSceneFile(engine, "Fuzz", path);
    } else {
      library.store().load(path);
      if (kind == 1) library.buildSceneFile(engine, "FuzzTemplateUse", kTemplateUse);
    }
  } catch (const barn::ContentError&) {
  }
  return 0;
}
