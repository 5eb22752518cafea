#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

class AssetStore;
struct FieldInfo;
class ObjectTemplate;
class TypeInfo;

// The object format shared by scenes and templates, checked when the file is read.

// One field value as written in content; read into the component when the object is built.
struct FieldValueDescription {
  const FieldInfo* field = nullptr;
  nlohmann::json value;
};

struct ComponentDescription {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldValueDescription> fields;
};

// {"Child/Path": {"ComponentType": {"field": value}}} on a template use: values for the first
// component of that type on the object at that path ("" is the template's root).
struct OverrideDescription {
  std::string path;
  std::string where;  // the overridden object's path within the using file
  const TypeInfo* type = nullptr;
  std::vector<FieldValueDescription> fields;
};

// One object of a scene or template file, or a use of a template in its place.
struct ObjectDescription {
  std::string name;
  std::string where;  // its path within the file, for messages ("World/Player")
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool isStatic = false;
  Vector3 position;
  Vector3 rotation;  // Euler degrees
  Vector3 scale = Vector3::one();
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;

  // A template use: the template's tree, with what the use sets on top.
  const ObjectTemplate* use = nullptr;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false, hasStatic = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;
  std::vector<OverrideDescription> overrides;
};

// Reads one object of a scene or template file. `object` is named from the enclosing object
// (its origin's object, "" at the top of the file) and its place there ("children[2]").
// Templates it uses are loaded through `store`. Throws ContentError naming the file, the
// object path and the field.
ObjectDescription parseObjectDescription(const JsonNode& object, AssetStore& store);

// Objects in the tree, the root and the objects of templates it uses included.
size_t countObjects(const ObjectDescription& description);

}  // namespace barn
