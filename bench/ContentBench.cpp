// Content loading speed: copying a large object template and loading a level-sized scene.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentEngine.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/Reflect.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// A component with the kinds of fields level devices have: numbers, a path, references.
class BenchDevice : public Component {
 public:
  // The defaults stand until loading fills the fields; reflect() below ties each member to the
  // JSON key that device() writes, so renaming a key means changing both places.
  float speed = 0;
  int index = 0;
  std::vector<int> path;
  Vector3 offset;
  Ref<SceneObject> target;
  static void reflect(TypeBuilder<BenchDevice>& t) {
    t.field("speed", &BenchDevice::speed)
        .field("index", &BenchDevice::index)
        .field("path", &BenchDevice::path)
        .field("offset", &BenchDevice::offset)
        .field("target", &BenchDevice::target);
  }
};

// Builds the JSON of one BenchDevice whose values vary with index: device(2, t) has speed 3.5,
// index 2 and offset (0.5, 0, 2). The target is written as an object path, not as an id.
nlohmann::json device(int index, const std::string& target) {
  return {{"type", "BenchDevice"},
          {"fields",
           {{"speed", 1.5 + index},
            {"index", index},
            {"path", {1, 2, 3, 4}},
            {"offset", {0.5, 0, index}},
            {"target", {{"object", target}}}}}};
}

// A content folder written once per run: a 4,096-object template (a root, 64 branches of 63
// leaves) and a scene of 320 objects using a small template 32 times.
class BenchContent {
 public:
  // The process id in the folder name keeps two benchmark processes running at once from
  // overwriting or deleting each other's files.
  BenchContent()
      : root_(fs::temp_directory_path() / ("barnslide-content-bench-" + std::to_string(::getpid()))) {
    // The folders come first because write() opens an ofstream, which does not create missing
    // directories.
    fs::create_directories(root_ / "templates");
    fs::create_directories(root_ / "scenes");
    write("build.json", {{"scenes", {"Bench Level", "Empty"}}});
    write("scenes/Empty.json", {{"objects", nlohmann::json::array()}});

    nlohmann::json branches = nlohmann::json::array();
    // Every device refers to another object, at differing depths: a leaf names its parent branch,
    // a branch its first leaf, the root the very last leaf. The paths start below the root, so
    // they begin with "Branch" and not with "Big".
    for (int b = 0; b < 64; ++b) {
      nlohmann::json leaves = nlohmann::json::array();
      for (int l = 0; l < 63; ++l)
        leaves.push_back({{"name", "Leaf " + std::to_string(l)},
                          {"position", {l, 0, b}},
                          {"components", {device(l, "Branch " + std::to_string(b))}}});
      branches.push_back({{"name", "Branch " + std::to_string(b)},
                          {"components", {device(b, "Branch " + std::to_string(b) + "/Leaf 0")}},
                          {"children", leaves}});
    }
    write("templates/Big.json",
          {{"type", "ObjectTemplate"},
           {"object",
            {{"name", "Big"}, {"components", {device(0, "Branch 63/Leaf 62")}}, {"children", branches}}}});

    nlohmann::json sawChildren = nlohmann::json::array();
    // Saw is listed before the points, so its reference to Point 2 names a sibling that comes
    // later in the file.
    nlohmann::json saw = {{"name", "Saw"}, {"components", {device(0, "Point 2")}}};
    sawChildren.push_back(saw);
    for (int i = 0; i < 3; ++i)
      sawChildren.push_back({{"name", "Point " + std::to_string(i)}, {"position", {i, 0, 0}}});
    write("templates/Saw.json",
          {{"type", "ObjectTemplate"}, {"object", {{"name", "SawPath"}, {"children", sawChildren}}}});

    nlohmann::json tiles = nlohmann::json::array();
    // The tiles lie in rows of 20: tile 45 lands at x = 5, z = 2. Their target path starts at the
    // scene's top-level object, World.
    for (int i = 0; i < 160; ++i)
      tiles.push_back({{"name", "Tile " + std::to_string(i)},
                       {"tag", "Wall"},
                       {"position", {i % 20, 0, i / 20}},
                       {"components", {device(i, "World/Tile 0")}}});
    // Each use brings five objects (SawPath, Saw and three points), so 32 uses add 160 to the 160
    // tiles. The override is keyed by child, component type and field, and replaces the template's
    // speed of 1.5 with 3.
    for (int i = 0; i < 32; ++i)
      tiles.push_back({{"template", "templates/Saw.json"},
                       {"name", "Saw " + std::to_string(i)},
                       {"position", {i, 0.5, 3}},
                       {"overrides", {{"Saw", {{"BenchDevice", {{"speed", 3}}}}}}}});
    write("scenes/Bench Level.json", {{"objects", {{{"name", "World"}, {"children", tiles}}}}});
  }
  ~BenchContent() {
    // The error_code overload reports failure without throwing, which matters in a destructor; a
    // folder that cannot be removed is left behind.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  void write(const std::string& path, const nlohmann::json& json) {
    // The temporary stream closes at the end of this statement, so the file is written out before
    // anything loads it.
    std::ofstream(root_ / path) << json.dump(1);
  }
  fs::path root_;
};

struct BenchEngine {
  // Member order matters: the content is built first, so its files exist when the engine attaches
  // to them, and it is destroyed last, after the engine.
  BenchContent content;
  Engine engine;
  ContentLibrary* library = nullptr;
  BenchEngine() {
    Log::global().setEcho(false);
    library = &attachContent(engine, content.root(), [](TypeRegistry& registry) {
      registry.addComponent<BenchDevice>("BenchDevice");
    });
    engine.loadSceneNow("Empty");
  }
};

void BM_CopyTemplate4096Objects(benchmark::State& state) {
  BenchEngine bench;
  // Fetched before the loop, so reading and parsing the file stays out of the measured time.
  auto& big = bench.engine.system<AssetStore>()->get<ObjectTemplate>("templates/Big.json");
  for (auto _ : state) {
    SceneObject& copy = instantiate(big, nullptr);
    benchmark::DoNotOptimize(&copy);
    // Only the copying is timed. Destroying each copy here also keeps copies from piling up over
    // the iterations.
    state.PauseTiming();
    copy.destroy();
    bench.engine.frame(0.0f);  // releases the copy
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(big.objectCount()));
}
BENCHMARK(BM_CopyTemplate4096Objects)->Unit(benchmark::kMillisecond);

void BM_CopyLiveObject4096Objects(benchmark::State& state) {
  BenchEngine bench;
  auto& big = bench.engine.system<AssetStore>()->get<ObjectTemplate>("templates/Big.json");
  // The original stays alive through the whole loop and is the source of every copy; only the
  // copies are destroyed.
  SceneObject& original = instantiate(big, nullptr);
  for (auto _ : state) {
    SceneObject& copy = instantiate(original, nullptr);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    copy.destroy();
    bench.engine.frame(0.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyLiveObject4096Objects)->Unit(benchmark::kMillisecond);

void BM_LoadLevelScene(benchmark::State& state) {
  BenchEngine bench;
  std::string error;
  // This first load reports a content error before timing starts and also brings in the Saw
  // template, which the asset store then keeps, so the timed loads build from a template already
  // in memory.
  if (!bench.engine.loadSceneNow("Bench Level", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    bool loaded = bench.engine.loadSceneNow("Bench Level");
    benchmark::DoNotOptimize(loaded);
  }
  // Counted after the loop, on the scene that the last load left active.
  state.counters["objects"] = static_cast<double>(bench.engine.activeScene().objectCount());
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace barn
