/*
 * Flattens the scene's nested objects into a list whose entries carry summed positions and
 * slash-joined paths, and answers lookups on it. Entries point into the JSON held by the same
 * `ParsedScene`, so they are usable only while it lives and its JSON stays unchanged.
 */
#include "levels/SceneObjects.h"

#include <cmath>

namespace barn::levels {

namespace {

float component(const nlohmann::json& vector, size_t index) {
  return vector.is_array() && vector.size() > index && vector[index].is_number() ? vector[index].get<float>()
                                                                                 : 0;
}

void collect(const nlohmann::json& objects, const std::string& parent, float x, float z,
             std::vector<SceneEntry>& entries) {
  if (!objects.is_array()) return;
  for (const auto& object : objects) {
    if (!object.is_object()) continue;
    const nlohmann::json position = object.value("position", nlohmann::json::array());
    SceneEntry entry;
    entry.use = object.value("template", "");
    // A copy without a name of its own keeps its template's; ours name their root after the file.
    std::string name = object.value("name", "");
    if (name.empty() && !entry.use.empty()) {
      const size_t slash = entry.use.find_last_of('/');
      // For "templates/devices/Portal.json", 29 characters with the last slash at 17, this takes 6
      // characters from 18: "Portal". Without a slash, npos + 1 wraps to 0 and the sum still
      // holds.
      name = entry.use.substr(slash + 1, entry.use.size() - slash - 1 - 5);  // less ".json"
    }
    entry.path = parent.empty() ? name : parent + "/" + name;
    entry.x = x + component(position, 0);
    entry.z = z + component(position, 2);
    entry.object = &object;
    entries.push_back(entry);
    // `value` would return a temporary copy and leave the entries dangling; indexing gives a
    // reference into the scene itself. The parent is already in the list, which keeps it ahead of
    // its children.
    if (object.contains("children")) collect(object["children"], entry.path, entry.x, entry.z, entries);
  }
}

}  // namespace

Cell SceneEntry::cell() const {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(z))};
}

const nlohmann::json& SceneEntry::rootOverrides(const char* componentName) const {
  // Static, so that the returned reference outlives the call.
  static const nlohmann::json empty = nlohmann::json::object();
  if (!object || !object->contains("overrides")) return empty;
  const nlohmann::json& overrides = (*object)["overrides"];
  // Each key is checked before it is indexed, because indexing a const JSON object with an absent
  // key is undefined.
  if (!overrides.is_object() || !overrides.contains("") || !overrides[""].is_object()) return empty;
  const nlohmann::json& root = overrides[""];
  if (!root.contains(componentName) || !root[componentName].is_object()) return empty;
  return root[componentName];
}

float SceneEntry::turn() const {
  return object ? component(object->value("rotation", nlohmann::json::array()), 1) : 0;
}

// Where several objects share a path, the first in file order is returned.
const SceneEntry* ParsedScene::find(std::string_view path) const {
  for (const SceneEntry& entry : entries)
    if (entry.path == path) return &entry;
  return nullptr;
}

ParsedScene readScene(std::string_view scene) {
  ParsedScene parsed;
  // With exceptions turned off, bad text yields a discarded value, which `valid` then records.
  parsed.json = nlohmann::json::parse(scene, nullptr, false);
  parsed.valid = !parsed.json.is_discarded() && parsed.json.is_object();
  // The entries point into the parsed scene itself, never into copies of its parts.
  if (parsed.valid && parsed.json.contains("objects"))
    collect(parsed.json["objects"], "", 0, 0, parsed.entries);
  return parsed;
}

std::string objectReference(const nlohmann::json& fields, const char* field) {
  if (!fields.is_object() || !fields.contains(field) || !fields[field].is_object()) return "";
  return fields[field].value("object", "");
}

}  // namespace barn::levels
