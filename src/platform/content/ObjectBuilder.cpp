/*
 * Creates scene objects from descriptions and sets their fields afterwards. Building walks a
 * description tree, expands template uses on the way and appends a record for each field value;
 * setFields then reads the records in order. Each record carries the root that its object
 * references start from, so values of a template and values of the file that uses it can sit on
 * the same object. The records hold pointers, so descriptions and file names must outlive
 * setFields.
 */
#include "platform/content/ObjectBuilder.h"

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace barn {

namespace {

// Resolves the references of one field value while the builder sets it.
class BuildFieldContext : public FieldContext {
 public:
  BuildFieldContext(AssetStore* store, Scene& scene) : store_(store), scene_(scene) {}

  // Must be set before each value is read, as neighbouring records may belong to different
  // template copies.
  void setScope(SceneObject* scopeRoot) { scopeRoot_ = scopeRoot; }

  SceneObject* resolveObject(const JsonNode& value) override {
    if (value.isNull()) return nullptr;
    const std::string& path = objectReferencePath(value);
    SceneObject* found = nullptr;
    // Inside a template copy, "" and "." both mean the copy's root, and "Body/Hat" is looked up
    // below it. With no scope root the path starts at the scene's roots.
    if (scopeRoot_)
      found = path.empty() || path == "." ? scopeRoot_ : scopeRoot_->find(path);
    else
      found = scene_.findPath(path);
    if (!found)
      value.fail(std::string("no object at \"") + path + "\"" +
                 (scopeRoot_ ? " under the template's root" : " in the scene"));
    return found;
  }

  Asset* resolveAsset(const JsonNode& value, const std::type_info&) override {
    if (value.isNull()) return nullptr;
    const std::string& path = assetReferencePath(value);
    if (!store_) value.fail("no asset store is attached to the engine");
    try {
      return &store_->load(path);
    } catch (const ContentError& error) {
      value.fail(error.what());
    }
  }

 private:
  AssetStore* store_;
  Scene& scene_;
  SceneObject* scopeRoot_ = nullptr;
};

// For objects just created: a zero rotation can be skipped here because there is no earlier
// rotation to replace.
void placeLocally(SceneObject& object, const ObjectDescription& description) {
  Transform& transform = object.transform();
  transform.setLocalPosition(description.position);
  if (description.rotation != Vector3::zero()) transform.setLocalEulerAngles(description.rotation);
  transform.setLocalScale(description.scale);
}

}  // namespace

std::string ObjectBuilder::shownPath(const std::string& file) const {
  return store_ ? store_->displayPath(file) : file;
}

void ObjectBuilder::fail(const std::string& file, const std::string& where,
                         const std::string& message) const {
  throw ContentError(ContentLocation{shownPath(file), where, {}, {}}, message);
}

SceneObject& ObjectBuilder::build(const ObjectDescription& description, SceneObject* parent,
                                  const std::string& file) {
  return buildNode(description, parent, file, nullptr, false);
}

SceneObject& ObjectBuilder::buildTemplate(const ObjectTemplate& source, SceneObject* parent) {
  return buildNode(source.root(), parent, source.path(), nullptr, true);
}

// Builds one description and its children. scopeRoot is where references in this file's values
// start, and null means the scene; opensScope marks the root of a template, which becomes the
// scope root itself.
SceneObject& ObjectBuilder::buildNode(const ObjectDescription& description, SceneObject* parent,
                                      const std::string& file, SceneObject* scopeRoot, bool opensScope) {
  if (description.use) {
    // The template's own values get a scope of their own. If a scene uses Pig and adds a child
    // Hat, Pig's values resolve from the Pig copy, but Hat's resolve from the scene.
    SceneObject& object = buildNode(description.use->root(), parent, description.use->path(), nullptr, true);
    // Reached when a template's root is itself a use of another template: the values this file
    // adds start from the same object.
    if (opensScope) scopeRoot = &object;
    // Only members written in the use replace the template's; the flags tell a written default
    // from an absent member.
    if (description.hasName) object.setName(description.name);
    if (description.hasTag) object.setTag(description.tag);
    if (description.hasLayer) object.setLayer(description.layer);
    if (description.hasStatic) object.setStatic(description.isStatic);
    if (description.hasActive) object.setActive(description.active);
    Transform& transform = object.transform();
    if (description.hasPosition) transform.setLocalPosition(description.position);
    // Applied even when zero, unlike in placeLocally, because the template's root may already be
    // rotated.
    if (description.hasRotation) transform.setLocalEulerAngles(description.rotation);
    if (description.hasScale) transform.setLocalScale(description.scale);
    // Children come before overrides, so an override path can also reach a child added by this
    // use.
    for (auto& child : description.children) buildNode(child, &object, file, scopeRoot, false);
    for (auto& override : description.overrides) {
      SceneObject* target = override.path.empty() ? &object : object.find(override.path);
      if (!target)
        fail(file, override.where,
             "the template \"" + description.use->path() + "\" has no object at this path");
      Component* component = nullptr;
      // Takes the first living component whose type is exactly the named one; a second of the same
      // type cannot be reached.
      for (auto& candidate : target->components())
        if (candidate->alive() && candidate->typeInfo() == override.type) {
          component = candidate.get();
          break;
        }
      if (!component)
        fail(file, override.where, "there is no component " + override.type->name() + " to override");
      // Recorded after the template's own values, so the override wins: with speed 2 in the
      // template and 5 here, setFields sets 2 and then 5.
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
  // Values come in runs from one file: its shown name is made once per run.
  const std::string* file = nullptr;
  std::string shown;
  for (size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    // Compares addresses, not text. Equal names at different addresses only cost making the shown
    // name again.
    if (p.file != file) {
      file = p.file;
      shown = shownPath(*file);
    }
    const FieldInfo& field = *p.value->field;
    context.setScope(p.scopeRoot);
    JsonNode value(p.value->value, JsonOrigin{shown, *p.where, p.component->typeInfo()->name()}, field.name);
    field.read(*p.component, value, context);
  }
  pending_.clear();
}

}  // namespace barn
