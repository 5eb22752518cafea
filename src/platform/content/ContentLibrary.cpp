#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <set>

#include "platform/content/ObjectBuilder.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/scene/Scene.h"

namespace barn {

ContentLibrary::ContentLibrary(AssetStore& store, const std::string& buildListPath) : store_(store) {
  nlohmann::json json = store.readJson(buildListPath);
  std::string file = store.displayPath(buildListPath);
  auto fail = [&](const std::string& message) { throw ContentError(file + ": " + message); };
  if (!json.is_object()) fail("the build list must be a JSON object with \"scenes\"");
  for (auto& [key, value] : json.items())
    if (key != "scenes" && key != "paths")
      fail("unknown member \"" + key + "\" (expected \"scenes\" and \"paths\")");
  if (!json.contains("scenes") || !json["scenes"].is_array())
    fail("\"scenes\" must list the scene names in order");
  std::set<std::string> seen;
  for (auto& name : json["scenes"]) {
    if (!name.is_string() || name.get<std::string>().empty()) fail("scene names must be non-empty strings");
    if (!seen.insert(name.get<std::string>()).second)
      fail("the scene \"" + name.get<std::string>() + "\" is listed twice");
    scenes_.push_back(name.get<std::string>());
  }
  if (json.contains("paths")) {
    if (!json["paths"].is_object()) fail("\"paths\" must map scene names to scene files");
    for (auto& [name, path] : json["paths"].items()) {
      if (!path.is_string()) fail("\"paths\": the file of \"" + name + "\" must be a content path");
      if (!seen.count(name)) fail("\"paths\": \"" + name + "\" is not in \"scenes\"");
      store.resolve(path.get<std::string>());  // an unsafe path fails now rather than at load
      paths_[name] = path.get<std::string>();
    }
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
  nlohmann::json json = store_.readJson(path);
  std::string file = store_.displayPath(path);
  if (!json.is_object()) throw ContentError(file + ": a scene file must be a JSON object with \"objects\"");
  for (auto& [key, value] : json.items())
    if (key != "objects")
      throw ContentError(file + ": unknown member \"" + key + "\" (a scene has \"objects\")");
  if (!json.contains("objects") || !json["objects"].is_array())
    throw ContentError(file + ": \"objects\" must list the scene's root objects");

  std::vector<ObjectDescription> roots;
  roots.reserve(json["objects"].size());
  for (auto& object : json["objects"]) roots.push_back(parseObjectDescription(object, store_, path, ""));

  auto scene = std::make_unique<Scene>(engine, name, buildIndex);
  ObjectBuilder builder(&store_, *scene);
  for (auto& root : roots) builder.build(root, nullptr, path);
  builder.setFields();
  return scene;
}

}  // namespace barn
