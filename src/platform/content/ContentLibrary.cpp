/*
 * Turns the build list and the scene files into scenes. The constructor checks the list up front
 * and keeps the scene order and the path exceptions. A build by name looks up both and hands over
 * to the build by file, which parses the objects, creates them and then sets their field values.
 * Bad content throws ContentError, and a half-built scene is destroyed with the pointer that owns
 * it.
 */
#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <set>

#include "platform/content/ObjectBuilder.h"
#include "platform/content/ObjectDescription.h"
#include "platform/scene/Scene.h"

namespace barn {

ContentLibrary::ContentLibrary(AssetStore& store, const std::string& buildListPath) : store_(store) {
  const nlohmann::json json = store.readJson(buildListPath);
  const std::string file = store.displayPath(buildListPath);
  const JsonNode document(json, JsonOrigin{file, {}, {}});
  if (!document.isObject()) document.expected("a build list {\"scenes\": [...]}");
  document.allowOnly({"scenes", "paths"}, "a build list has \"scenes\" and \"paths\"");
  std::set<std::string> seen;
  document.member("scenes").forEachElement([&](size_t, const JsonNode& name) {
    if (!seen.insert(name.nonEmptyString()).second)
      name.fail("the scene \"" + name.string() + "\" is listed twice");
    // List order matters: the position becomes the build index, so in ["Logo", "Menu"] Menu gets
    // 1.
    scenes_.push_back(name.string());
  });
  // Read after "scenes", because the check below needs the complete set of names.
  if (std::optional<JsonNode> paths = document.find("paths")) {
    if (!paths->isObject()) paths->expected("an object mapping scene names to scene files");
    paths->forEachMember([&](const std::string& name, const JsonNode& path) {
      if (!seen.count(name)) path.fail("\"" + name + "\" is not in \"scenes\"");
      store.resolve(path.string());  // an unsafe path fails now rather than at load
      paths_[name] = path.string();
    });
  }
}

std::string ContentLibrary::scenePath(const std::string& name) const {
  auto it = paths_.find(name);
  return it != paths_.end() ? it->second : "scenes/" + name + ".json";
}

std::unique_ptr<Scene> ContentLibrary::buildScene(Engine& engine, const std::string& name) {
  auto it = std::find(scenes_.begin(), scenes_.end(), name);
  if (it == scenes_.end()) throw ContentError("the scene \"" + name + "\" is not in the build list");
  return buildSceneFile(engine, name, scenePath(name), static_cast<int>(it - scenes_.begin()));
}

std::unique_ptr<Scene> ContentLibrary::buildSceneFile(Engine& engine, const std::string& name,
                                                      const std::string& path, int buildIndex) {
  const nlohmann::json json = store_.readJson(path);
  const std::string file = store_.displayPath(path);
  const JsonNode document(json, JsonOrigin{file, {}, {}});
  if (!document.isObject()) document.expected("a scene {\"objects\": [...]}");
  document.allowOnly({"objects"}, "a scene has \"objects\"");
  const JsonNode objects = document.member("objects");
  objects.expectArray();
  // The builder records pointers into these descriptions and to the path, so all are parsed before
  // the first build and must stay in place until setFields returns.
  std::vector<ObjectDescription> roots;
  roots.reserve(objects.size());
  objects.forEachElement(
      [&](size_t, const JsonNode& object) { roots.push_back(parseObjectDescription(object, store_)); });

  auto scene = std::make_unique<Scene>(engine, name, buildIndex);
  ObjectBuilder builder(&store_, *scene);
  for (auto& root : roots) builder.build(root, nullptr, path);
  // Runs once after the last root, so an object in the first root may refer to one in the last.
  builder.setFields();
  return scene;
}

}  // namespace barn
