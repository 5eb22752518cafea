#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace barn {

class AssetLoaders;
class AssetStore;
struct FieldInfo;
class SceneObject;
class TypeInfo;

// --- The object format shared by scenes and templates, checked when the file is read ---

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

class ObjectTemplate;
class Engine;
class TemplatePrototype;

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

// Reads one object of `file` (a content path). `parentWhere` is the path of the enclosing
// object in that file ("" at the top). Templates it uses are loaded through `store`.
// Throws ContentError naming the file, the object path and the field.
ObjectDescription parseObjectDescription(const nlohmann::json& json, AssetStore& store,
                                         const std::string& file, const std::string& parentWhere);

// A scene-object tree kept in content ({"type": "ObjectTemplate", "object": {...}}), copied
// into running scenes with its component values.
class ObjectTemplate : public Asset {
 public:
  explicit ObjectTemplate(ObjectDescription root);
  ~ObjectTemplate() override;
  const ObjectDescription& root() const { return root_; }
  // Objects in the tree, the root included.
  size_t objectCount() const;
  // The built form that copies resolving their assets through `store` are made from; built
  // on first use and kept. Throws ContentError when the template does not build.
  const TemplatePrototype& prototype(Engine& engine, AssetStore* store) const;

 private:
  ObjectDescription root_;
  mutable std::unique_ptr<TemplatePrototype> prototype_;
};

// Registers the "ObjectTemplate" JSON asset type (done by the asset store's loader list).
void registerTemplateLoader(AssetLoaders& loaders);

// Copies a template under `parent` (nullptr: a root of the active scene). The copy is built
// inactive, its fields are set, its object references (paths relative to the template's root)
// are resolved to the copy's own objects, and only then is it activated, so creation hooks
// run depth first with every field in place. Throws ContentError (and leaves nothing
// behind) when a value does not fit.
SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent);
// The same, placed at a world position and rotation.
SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent, Vector3 position,
                         Quaternion rotation);
// Copies a live object with its children and component values (through the field tables)
// under `parent`; references into the copied subtree point at the copy, others stay.
SceneObject& instantiate(SceneObject& original, SceneObject* parent);

}  // namespace barn
