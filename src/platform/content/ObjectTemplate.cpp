#include "platform/content/ObjectTemplate.h"

#include <unordered_map>

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectBuilder.h"
#include "platform/content/TemplatePrototype.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace barn {

// --- Reading the object format ---

namespace {

class DescriptionReader {
 public:
  DescriptionReader(AssetStore& store, const std::string& file) : store_(store), file_(file) {}

  ObjectDescription read(const nlohmann::json& json, const std::string& parentWhere) {
    ObjectDescription description;
    if (!json.is_object())
      failAt(parentWhere.empty() ? "(top)" : parentWhere + "/?", "an object must be a JSON object");
    bool isUse = json.contains("template");
    if (json.contains("name")) {
      if (!json["name"].is_string() || json["name"].get<std::string>().empty())
        failAt(parentWhere + "/?", "\"name\" must be a non-empty string");
      description.name = json["name"].get<std::string>();
      description.hasName = true;
    } else if (!isUse) {
      failAt(parentWhere.empty() ? "(top)" : parentWhere + "/?", "an object needs a \"name\"");
    }

    if (isUse) {
      const nlohmann::json& path = json["template"];
      if (!path.is_string()) failAt(parentWhere + "/?", "\"template\" must be a content path");
      try {
        description.use = &store_.get<ObjectTemplate>(path.get<std::string>());
      } catch (const ContentError& error) {
        failAt(whereOf(parentWhere, description.hasName ? description.name : path.get<std::string>()),
               std::string("template: ") + error.what());
      }
      if (!description.hasName) description.name = description.use->root().name;
    }
    description.where = whereOf(parentWhere, description.name);

    for (auto& [key, value] : json.items()) {
      if (key == "name" || key == "template") continue;
      if (key == "tag") {
        if (!value.is_string()) failAt(description.where, "\"tag\" must be a string");
        description.tag = value.get<std::string>();
        description.hasTag = true;
      } else if (key == "layer") {
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31)
          failAt(description.where, "\"layer\" must be a whole number from 0 to 31, found " + value.dump());
        description.layer = value.get<int>();
        description.hasLayer = true;
      } else if (key == "active") {
        description.active = readBool(value, description.where, key);
        description.hasActive = true;
      } else if (key == "static") {
        description.isStatic = readBool(value, description.where, key);
        description.hasStatic = true;
      } else if (key == "position") {
        description.position = readVector(value, description.where, key);
        description.hasPosition = true;
      } else if (key == "rotation") {
        description.rotation = readVector(value, description.where, key);
        description.hasRotation = true;
      } else if (key == "scale") {
        description.scale = readVector(value, description.where, key);
        description.hasScale = true;
      } else if (key == "components" && !isUse) {
        if (!value.is_array()) failAt(description.where, "\"components\" must be an array");
        for (auto& component : value)
          description.components.push_back(readComponent(component, description.where));
      } else if (key == "children") {
        if (!value.is_array()) failAt(description.where, "\"children\" must be an array");
        for (auto& child : value) description.children.push_back(read(child, description.where));
      } else if (key == "overrides" && isUse) {
        readOverrides(value, description);
      } else {
        failAt(description.where,
               "unknown member \"" + key + "\"" +
                   (isUse ? " (a template use has template, name, tag, layer, active, static, position, "
                            "rotation, scale, children and overrides)"
                          : " (an object has name, tag, layer, active, static, position, rotation, "
                            "scale, components and children)"));
      }
    }
    return description;
  }

 private:
  static std::string whereOf(const std::string& parentWhere, const std::string& name) {
    return parentWhere.empty() ? name : parentWhere + "/" + name;
  }

  [[noreturn]] void failAt(const std::string& where, const std::string& message) const {
    throw ContentError(store_.displayPath(file_) + ": object \"" + where + "\": " + message);
  }
  [[noreturn]] void failField(const std::string& where, const std::string& component,
                              const std::string& field, const std::string& message) const {
    throw ContentError(store_.displayPath(file_) + ": object \"" + where + "\", component " + component +
                       ", field \"" + field + "\": " + message);
  }

  bool readBool(const nlohmann::json& value, const std::string& where, const std::string& key) const {
    if (!value.is_boolean()) failAt(where, "\"" + key + "\" must be true or false, found " + value.dump());
    return value.get<bool>();
  }

  Vector3 readVector(const nlohmann::json& value, const std::string& where, const std::string& key) const {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number())
      failAt(where, "\"" + key + "\" must be [x, y, z], found " + value.dump());
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
  }

  const TypeInfo& componentType(const nlohmann::json& name, const std::string& where) const {
    if (!name.is_string()) failAt(where, "a component needs a \"type\" naming its kind");
    const TypeInfo* type = TypeRegistry::global().find(name.get<std::string>());
    if (!type || !type->isComponent())
      failAt(where, "unknown component type \"" + name.get<std::string>() + "\"");
    return *type;
  }

  std::vector<FieldValueDescription> readFields(const nlohmann::json& fields, const TypeInfo& type,
                                                const std::string& where) const {
    if (!fields.is_object())
      failAt(where, "the fields of component " + type.name() + " must be a JSON object");
    std::vector<FieldValueDescription> result;
    for (auto& [name, value] : fields.items()) {
      const FieldInfo* field = type.field(name);
      if (!field) failField(where, type.name(), name, type.name() + " has no field of that name");
      result.push_back({field, value});
    }
    return result;
  }

  ComponentDescription readComponent(const nlohmann::json& json, const std::string& where) const {
    if (!json.is_object()) failAt(where, "a component must be {\"type\": ..., \"fields\": {...}}");
    ComponentDescription description;
    description.type = &componentType(json.contains("type") ? json["type"] : nlohmann::json(), where);
    for (auto& [key, value] : json.items()) {
      if (key == "type") continue;
      if (key == "fields") {
        description.fields = readFields(value, *description.type, where);
      } else if (key == "enabled") {
        description.enabled = readBool(value, where, key);
      } else {
        failAt(where, "component " + description.type->name() + ": unknown member \"" + key +
                          "\" (a component has type, enabled and fields)");
      }
    }
    return description;
  }

  void readOverrides(const nlohmann::json& json, ObjectDescription& description) const {
    if (!json.is_object())
      failAt(description.where, "\"overrides\" must map object paths to component values");
    for (auto& [path, components] : json.items()) {
      std::string where = path.empty() ? description.where : description.where + "/" + path;
      if (!components.is_object()) failAt(where, "an override must map component types to field values");
      for (auto& [typeName, fields] : components.items()) {
        OverrideDescription override;
        override.path = path;
        override.where = where;
        override.type = &componentType(nlohmann::json(typeName), where);
        override.fields = readFields(fields, *override.type, where);
        description.overrides.push_back(std::move(override));
      }
    }
  }

  AssetStore& store_;
  const std::string& file_;
};

size_t countObjects(const ObjectDescription& description) {
  size_t n = description.use ? description.use->objectCount() : 1;
  for (auto& child : description.children) n += countObjects(child);
  return n;
}

}  // namespace

ObjectDescription parseObjectDescription(const nlohmann::json& json, AssetStore& store,
                                         const std::string& file, const std::string& parentWhere) {
  return DescriptionReader(store, file).read(json, parentWhere);
}

ObjectTemplate::ObjectTemplate(ObjectDescription root) : root_(std::move(root)) {}

ObjectTemplate::~ObjectTemplate() = default;

size_t ObjectTemplate::objectCount() const {
  return countObjects(root_);
}

const TemplatePrototype& ObjectTemplate::prototype(Engine& engine, AssetStore* store) const {
  const uint64_t serial = store ? store->serial() : 0;
  if (!prototype_ || prototype_->storeSerial() != serial)
    prototype_ = std::make_unique<TemplatePrototype>(*this, engine, store);
  return *prototype_;
}

void registerTemplateLoader(AssetLoaders& loaders) {
  loaders.addJsonLoader("ObjectTemplate", [](const nlohmann::json& json, AssetLoadContext& context) {
    for (auto& [key, value] : json.items())
      if (key != "type" && key != "object")
        context.fail("\"" + key + "\"", "unknown member (a template has \"type\" and \"object\")");
    if (!json.contains("object")) context.fail("", "a template needs its \"object\"");
    ObjectDescription root = parseObjectDescription(json["object"], context.store(), context.path(), "");
    return std::unique_ptr<Asset>(std::make_unique<ObjectTemplate>(std::move(root)));
  });
}

// --- Building ---

namespace {

// Resolves the references of one field value while the builder sets it.
class BuildFieldContext : public FieldContext {
 public:
  BuildFieldContext(AssetStore* store, Scene& scene) : store_(store), scene_(scene) {}

  void set(const std::string* file, const std::string* where, const std::string* component,
           const std::string* field, SceneObject* scopeRoot) {
    file_ = file;
    where_ = where;
    component_ = component;
    field_ = field;
    scopeRoot_ = scopeRoot;
  }

  SceneObject* resolveObject(const nlohmann::json& value) override {
    if (value.is_null()) return nullptr;
    std::string path;
    if (value.is_string())
      path = value.get<std::string>();
    else if (value.is_object() && value.size() == 1 && value.contains("object") &&
             value["object"].is_string())
      path = value["object"].get<std::string>();
    else
      fail("expected an object reference {\"object\": \"path\"}, found " + value.dump());
    SceneObject* found = nullptr;
    if (scopeRoot_)
      found = path.empty() || path == "." ? scopeRoot_ : scopeRoot_->find(path);
    else
      found = scene_.findPath(path);
    if (!found)
      fail(std::string("no object at \"") + path + "\"" +
           (scopeRoot_ ? " under the template's root" : " in the scene"));
    return found;
  }

  Asset* resolveAsset(const nlohmann::json& value, const std::type_info&) override {
    if (value.is_null()) return nullptr;
    std::string path;
    if (!assetReferencePath(value, path))
      fail("expected an asset reference {\"asset\": \"path\"}, found " + value.dump());
    if (!store_) fail("no asset store is attached to the engine");
    try {
      return &store_->load(path);
    } catch (const ContentError& error) {
      fail(error.what());
    }
  }

  [[noreturn]] void fail(const std::string& message) override {
    std::string file = store_ ? store_->displayPath(*file_) : *file_;
    throw ContentError(file + ": object \"" + *where_ + "\", component " + *component_ + ", field \"" +
                       *field_ + "\": " + message);
  }

 private:
  AssetStore* store_;
  Scene& scene_;
  const std::string* file_ = nullptr;
  const std::string* where_ = nullptr;
  const std::string* component_ = nullptr;
  const std::string* field_ = nullptr;
  SceneObject* scopeRoot_ = nullptr;
};

void placeLocally(SceneObject& object, const ObjectDescription& description) {
  Transform& transform = object.transform();
  transform.setLocalPosition(description.position);
  if (description.rotation != Vector3::zero()) transform.setLocalEulerAngles(description.rotation);
  transform.setLocalScale(description.scale);
}

}  // namespace

void ObjectBuilder::fail(const std::string& file, const std::string& where,
                         const std::string& message) const {
  std::string shown = store_ ? store_->displayPath(file) : file;
  throw ContentError(shown + ": object \"" + where + "\": " + message);
}

SceneObject& ObjectBuilder::build(const ObjectDescription& description, SceneObject* parent,
                                  const std::string& file) {
  return buildNode(description, parent, file, nullptr, false);
}

SceneObject& ObjectBuilder::buildTemplate(const ObjectTemplate& source, SceneObject* parent) {
  return buildNode(source.root(), parent, source.path(), nullptr, true);
}

SceneObject& ObjectBuilder::buildNode(const ObjectDescription& description, SceneObject* parent,
                                      const std::string& file, SceneObject* scopeRoot, bool opensScope) {
  if (description.use) {
    SceneObject& object = buildNode(description.use->root(), parent, description.use->path(), nullptr, true);
    if (opensScope) scopeRoot = &object;
    if (description.hasName) object.setName(description.name);
    if (description.hasTag) object.setTag(description.tag);
    if (description.hasLayer) object.setLayer(description.layer);
    if (description.hasStatic) object.setStatic(description.isStatic);
    if (description.hasActive) object.setActive(description.active);
    Transform& transform = object.transform();
    if (description.hasPosition) transform.setLocalPosition(description.position);
    if (description.hasRotation) transform.setLocalEulerAngles(description.rotation);
    if (description.hasScale) transform.setLocalScale(description.scale);
    for (auto& child : description.children) buildNode(child, &object, file, scopeRoot, false);
    for (auto& override : description.overrides) {
      SceneObject* target = override.path.empty() ? &object : object.find(override.path);
      if (!target)
        fail(file, override.where,
             "the template \"" + description.use->path() + "\" has no object at this path");
      Component* component = nullptr;
      for (auto& candidate : target->components())
        if (candidate->alive() && candidate->typeInfo() == override.type) {
          component = candidate.get();
          break;
        }
      if (!component)
        fail(file, override.where, "there is no component " + override.type->name() + " to override");
      for (auto& value : override.fields)
        pending_.push_back({component, &value, &file, &override.where, scopeRoot});
    }
    return object;
  }

  SceneObject& object =
      parent ? parent->createChild(description.name) : scene_.createObject(description.name);
  if (!description.active) object.setActive(false);
  if (opensScope) scopeRoot = &object;
  object.setTag(description.tag);
  object.setLayer(description.layer);
  object.setStatic(description.isStatic);
  placeLocally(object, description);
  for (auto& componentDescription : description.components) {
    std::unique_ptr<Component> component = componentDescription.type->createComponent();
    component->setEnabled(componentDescription.enabled);
    Component& added = object.addComponent(std::move(component));
    for (auto& value : componentDescription.fields)
      pending_.push_back({&added, &value, &file, &description.where, scopeRoot});
  }
  for (auto& child : description.children) buildNode(child, &object, file, scopeRoot, false);
  return object;
}

void ObjectBuilder::setFields() {
  BuildFieldContext context(store_, scene_);
  for (size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    const TypeInfo* type = p.component->typeInfo();
    context.set(p.file, p.where, &type->name(), &p.value->field->name, p.scopeRoot);
    p.value->field->read(*p.component, p.value->value, context);
  }
  pending_.clear();
}

// --- Copies in a running scene ---

namespace {

Scene& sceneFor(SceneObject* parent) {
  if (parent) return *parent->scene();
  return Engine::current().activeScene();
}

}  // namespace

static SceneObject& copyTemplate(const ObjectTemplate& source, SceneObject* parent, const Vector3* position,
                                 const Quaternion* rotation) {
  if (parent && !parent->alive())
    throw ContentError(source.path() + ": cannot copy under a destroyed object");
  Scene& scene = sceneFor(parent);
  AssetStore* store = scene.engine().system<AssetStore>();
  const TemplatePrototype& prototype = source.prototype(scene.engine(), store);
  SceneObject& copy = prototype.copy(scene, parent, store);
  if (position) copy.transform().setPosition(*position);
  if (rotation) copy.transform().setRotation(*rotation);
  copy.setActive(prototype.rootActive());
  return copy;
}

SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent) {
  return copyTemplate(source, parent, nullptr, nullptr);
}

SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent, Vector3 position,
                         Quaternion rotation) {
  return copyTemplate(source, parent, &position, &rotation);
}

namespace {

// Reads the values written from the original: references into the copied subtree lead to
// the copy, the rest stay where they were.
class CopyFieldContext : public FieldContext {
 public:
  CopyFieldContext(AssetStore* store, Engine& engine, const Scene& from,
                   const std::unordered_map<const SceneObject*, SceneObject*>& copies)
      : store_(store), engine_(engine), from_(from), copies_(copies) {}

  void set(std::string where) { where_ = std::move(where); }

  SceneObject* resolveObject(const nlohmann::json& value) override {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) fail("unexpected reference " + value.dump());
    std::string path = value.get<std::string>();
    SceneObject* found = from_.findPath(path);
    if (!found) found = engine_.activeScene().findPath(path);
    if (!found) found = engine_.persistentScene().findPath(path);
    if (!found) fail("the referenced object \"" + path + "\" cannot be found");
    auto it = copies_.find(found);
    return it == copies_.end() ? found : it->second;
  }

  Asset* resolveAsset(const nlohmann::json& value, const std::type_info&) override {
    if (value.is_null()) return nullptr;
    if (!value.is_string() || value.get<std::string>().empty())
      fail("the asset was made without a content path, so it cannot be found again");
    if (!store_) fail("no asset store is attached to the engine");
    try {
      return &store_->load(value.get<std::string>());
    } catch (const ContentError& error) {
      fail(error.what());
    }
  }

  [[noreturn]] void fail(const std::string& message) override { throw ContentError(where_ + ": " + message); }

 private:
  AssetStore* store_;
  Engine& engine_;
  const Scene& from_;
  const std::unordered_map<const SceneObject*, SceneObject*>& copies_;
  std::string where_;
};

struct CopiedComponent {
  const Component* original;
  Component* copy;
  const TypeInfo* type;
};

void copyTree(const SceneObject& original, SceneObject& copy, bool forceInactive,
              std::unordered_map<const SceneObject*, SceneObject*>& copies,
              std::vector<CopiedComponent>& components) {
  copies[&original] = &copy;
  if (forceInactive || !original.activeSelf()) copy.setActive(false);
  copy.setTag(original.tag());
  copy.setLayer(original.layer());
  copy.setStatic(original.isStatic());
  copy.transform().setLocalPosition(original.transform().localPosition());
  copy.transform().setLocalRotation(original.transform().localRotation());
  copy.transform().setLocalScale(original.transform().localScale());
  for (auto& component : original.components()) {
    if (!component->alive()) continue;
    const TypeInfo* type = component->typeInfo();
    if (!type || !type->isComponent())
      throw ContentError("copying \"" + original.path() + "\": its component " + component->typeName() +
                         " is not a registered type, so it cannot be copied");
    std::unique_ptr<Component> made = type->createComponent();
    made->setEnabled(component->enabled());
    Component& added = copy.addComponent(std::move(made));
    components.push_back({component.get(), &added, type});
  }
  for (auto& child : original.children())
    if (child->alive()) copyTree(*child, copy.createChild(child->name()), false, copies, components);
}

}  // namespace

SceneObject& instantiate(SceneObject& original, SceneObject* parent) {
  if (!original.alive()) throw ContentError("cannot copy a destroyed object");
  if (parent && !parent->alive())
    throw ContentError("cannot copy \"" + original.path() + "\" under a destroyed object");
  if (parent && (parent == &original || parent->isChildOf(original)))
    throw ContentError("cannot copy \"" + original.path() + "\" into itself");
  Scene& scene = sceneFor(parent);
  Engine& engine = scene.engine();
  std::unordered_map<const SceneObject*, SceneObject*> copies;
  std::vector<CopiedComponent> components;
  SceneObject& copy = parent ? parent->createChild(original.name()) : scene.createObject(original.name());
  try {
    copyTree(original, copy, true, copies, components);
    CopyFieldContext context(engine.system<AssetStore>(), engine, *original.scene(), copies);
    for (auto& component : components)
      for (auto& field : component.type->fields()) {
        if (field.copy) {
          field.copy(*component.copy, *component.original);
          continue;
        }
        // Values that name objects go through content form, so that those inside the copied
        // subtree lead to the copy.
        context.set("copying \"" + component.original->object().path() + "\", component " +
                    component.type->name() + ", field \"" + field.name + "\"");
        field.read(*component.copy, field.write(*component.original), context);
      }
  } catch (...) {
    copy.destroy();
    throw;
  }
  copy.setActive(original.activeSelf());
  return copy;
}

}  // namespace barn
