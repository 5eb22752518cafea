#pragma once

// The objects of a level's scene file read flat, for the level tool's checks of the devices a
// scene places: each with its path from the roots (what object references name), its world
// position (parents add their positions; device groups are not turned) and its own JSON.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

struct SceneEntry {
  std::string path;
  std::string use;  // the template the object copies, empty for a plain object
  float x = 0;
  float z = 0;
  const nlohmann::json* object = nullptr;  // points into the parsed scene

  Cell cell() const;
  // The fields of a component set in the copy's root overrides (`{"": {"<component>": {...}}}`),
  // an empty object without them.
  const nlohmann::json& rootOverrides(const char* component) const;
  float turn() const;  // the copy's turn about the vertical axis, in degrees
};

struct ParsedScene {
  ParsedScene() = default;
  ParsedScene(ParsedScene&&) = default;  // the entries point into `json`, whose storage moves along
  ParsedScene(const ParsedScene&) = delete;
  ParsedScene& operator=(const ParsedScene&) = delete;

  nlohmann::json json;
  std::vector<SceneEntry> entries;  // depth first, in file order
  bool valid = false;

  const SceneEntry* find(std::string_view path) const;
};
ParsedScene readScene(std::string_view scene);

// The object path of a reference field (`{"object": "Portal B"}`); empty when it is no reference.
std::string objectReference(const nlohmann::json& fields, const char* field);

}  // namespace barn::levels
