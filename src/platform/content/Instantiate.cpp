/*
 * Copies templates and live objects into a scene. A template is copied through its prototype, then
 * placed and activated. A live object is copied in two passes: the first creates the objects and
 * components and records which copy stands for which original, the second fills the fields and
 * uses that record to redirect references. In both cases the root's active state is set last, so
 * activation finds the copy complete.
 */
#include "platform/content/Instantiate.h"

#include <unordered_map>
#include <vector>

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TemplatePrototype.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace barn {

namespace {

// A child belongs to its parent's scene, which need not be the active one; the current engine is
// consulted only for a copy without a parent.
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
  // Placed before activation, so code that runs on it sees the final place. Null pointers keep the
  // placement the prototype copy came with.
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

  // Finds the object by its written path, then swaps it through the map. If "Pig" is copied, a
  // reference to "Pig/Hat" leads to the new Hat, while one to "Ground" still leads to the same
  // Ground.
  SceneObject* resolveObject(const JsonNode& value) override {
    if (value.isNull()) return nullptr;
    if (!value.isString()) value.expected("an object's path");
    const std::string& path = value.string();
    // The original's own scene comes first, since the original may be outside the active scene;
    // references to objects in the active or persistent scene are found by the fallbacks.
    SceneObject* found = from_.findPath(path);
    if (!found) found = engine_.activeScene().findPath(path);
    if (!found) found = engine_.persistentScene().findPath(path);
    if (!found) value.fail("the referenced object \"" + path + "\" cannot be found");
    auto it = copies_.find(found);
    return it == copies_.end() ? found : it->second;
  }

  Asset* resolveAsset(const JsonNode& value, const std::type_info&) override {
    if (value.isNull()) return nullptr;
    if (!value.isString() || value.string().empty())
      value.fail("the asset was made without a content path, so it cannot be found again");
    if (!store_) value.fail("no asset store is attached to the engine");
    try {
      return &store_->load(value.string());
    } catch (const ContentError& error) {
      // Reported through the value, so that the message names the object and field being copied
      // and not just the asset.
      value.fail(error.what());
    }
  }

 private:
  AssetStore* store_;
  Engine& engine_;
  const Scene& from_;
  const std::unordered_map<const SceneObject*, SceneObject*>& copies_;
};

// Ties a new component to its source and its field table, so the fields can be filled once the
// whole tree exists.
struct CopiedComponent {
  const Component* original;
  Component* copy;
  const TypeInfo* type;
};

// Creates the objects and components depth first but sets no fields, since a field may name an
// object the walk has not reached. Destroyed components and children are left out.
void copyTree(const SceneObject& original, SceneObject& copy, bool forceInactive,
              std::unordered_map<const SceneObject*, SceneObject*>& copies,
              std::vector<CopiedComponent>& components) {
  copies[&original] = &copy;
  // Only the root is forced inactive, which holds back the whole subtree; each child keeps the
  // original's own flag.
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
  // Without this check the copy would become part of the tree being walked: copying A under A adds
  // a child to A, the walk reaches that child, gives it a child too, and never ends.
  if (parent && (parent == &original || parent->isChildOf(original)))
    throw ContentError("cannot copy \"" + original.path() + "\" into itself");
  Scene& scene = sceneFor(parent);
  Engine& engine = scene.engine();
  std::unordered_map<const SceneObject*, SceneObject*> copies;
  std::vector<CopiedComponent> components;
  SceneObject& copy = parent ? parent->createChild(original.name()) : scene.createObject(original.name());
  try {
    copyTree(original, copy, true, copies, components);
    // The map is complete from here on, so a reference to a later sibling can be redirected as
    // well.
    CopyFieldContext context(engine.system<AssetStore>(), engine, *original.scene(), copies);
    for (auto& component : components)
      for (auto& field : component.type->fields()) {
        // A field with a direct copier goes from component to component, with no JSON and no path
        // lookup.
        if (field.copy) {
          field.copy(*component.copy, *component.original);
          continue;
        }
        // Values that name objects go through content form, so that those inside the copied
        // subtree lead to the copy.
        const std::string objectPath = component.original->object().path();
        const nlohmann::json written = field.write(*component.original);
        field.read(*component.copy,
                   JsonNode(written, JsonOrigin{"copying a live object", objectPath, component.type->name()},
                            field.name),
                   context);
      }
  } catch (...) {
    // A failure in either pass removes the partial copy, which is still inactive, before the error
    // goes on to the caller.
    copy.destroy();
    throw;
  }
  // Undoes the forced inactive state, but only if the original's own flag was on.
  copy.setActive(original.activeSelf());
  return copy;
}

}  // namespace barn
