/*
 * Writes the running game as ordered JSON. dumpState walks the roots of both scenes through
 * collect, which appends one flat entry per living object, made by dumpObject and dumpComponent.
 * It then adds the sections registered through setDumpSection. A std::exception from a field or a
 * section is written in its place as an "error" object, so the rest of the dump survives.
 */
#include "platform/runner/StateDump.h"

#include <map>
#include <mutex>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace barn {

namespace {

struct Sections {
  std::mutex mutex;
  std::map<std::string, DumpSection> byKey;
};

// Created on first use, so a section can be registered from another file's static initialiser,
// whatever order those run in.
Sections& sections() {
  static Sections instance;
  return instance;
}

nlohmann::ordered_json vector3(Vector3 v) {
  return nlohmann::ordered_json::array({v.x, v.y, v.z});
}

nlohmann::ordered_json dumpComponent(const Component& component) {
  nlohmann::ordered_json entry;
  entry["type"] = component.typeName();
  entry["enabled"] = component.enabled();
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  // A component without type information still gets an entry, with empty fields.
  if (const TypeInfo* info = component.typeInfo()) {
    for (const FieldInfo& field : info->fields()) {
      if (!field.write) continue;
      try {
        fields[field.name] = nlohmann::ordered_json(field.write(component));
      } catch (const std::exception& e) {
        fields[field.name] = {{"error", e.what()}};
      }
    }
  }
  entry["fields"] = std::move(fields);
  return entry;
}

void collect(const SceneObject& object, bool kept, nlohmann::ordered_json& out) {
  // A dead object hides its whole subtree, since its children are not visited.
  if (!object.alive()) return;
  nlohmann::ordered_json entry = dumpObject(object);
  if (kept) entry["kept"] = true;
  out.push_back(std::move(entry));
  for (const auto& child : object.children()) collect(*child, kept, out);
}

}  // namespace

void setDumpSection(const std::string& key, DumpSection section) {
  Sections& all = sections();
  std::lock_guard lock(all.mutex);
  if (section)
    all.byKey[key] = std::move(section);
  else
    all.byKey.erase(key);
}

nlohmann::ordered_json dumpObject(const SceneObject& object) {
  nlohmann::ordered_json entry;
  entry["path"] = object.path();
  entry["name"] = object.name();
  entry["tag"] = object.tag();
  entry["layer"] = object.layer();
  entry["active"] = object.activeSelf();
  entry["activeInHierarchy"] = object.activeInHierarchy();
  entry["position"] = vector3(object.transform().position());
  nlohmann::ordered_json components = nlohmann::ordered_json::array();
  for (const auto& component : object.components())
    if (component->alive()) components.push_back(dumpComponent(*component));
  entry["components"] = std::move(components);
  return entry;
}

nlohmann::ordered_json dumpState(Engine& engine) {
  nlohmann::ordered_json state;
  state["scene"] = engine.activeScene().name();
  state["frame"] = engine.time().frameCount;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const auto& root : engine.activeScene().roots()) collect(*root, false, objects);
  for (const auto& root : engine.persistentScene().roots()) collect(*root, true, objects);
  state["objects"] = std::move(objects);
  // Set before the sections run, so a "controls" section replaces the value and the key keeps its
  // position.
  state["controls"] = nlohmann::ordered_json::array();

  // The sections are copied under the lock and called without it, so a section may itself call
  // setDumpSection without locking the mutex twice. The map makes them come out in key order.
  std::map<std::string, DumpSection> extra;
  {
    Sections& all = sections();
    std::lock_guard lock(all.mutex);
    extra = all.byKey;
  }
  for (const auto& [key, section] : extra) {
    try {
      state[key] = nlohmann::ordered_json(section(engine));
    } catch (const std::exception& e) {
      state[key] = {{"error", e.what()}};
    }
  }
  return state;
}

}  // namespace barn
