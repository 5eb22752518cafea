/*
 * Builds a template's object tree once, flattens it into index-linked lists of nodes and parts,
 * and stamps out copies by walking those lists. The constructor sorts the pending content values
 * in two: those whose field has a copy function are set on the built components, and the rest are
 * kept to be set anew on each copy. A copy therefore creates objects and components first, taking
 * copyable fields as it goes, and sets the kept values last, when every object they may name
 * exists.
 */
#include "platform/content/TemplatePrototype.h"

#include <algorithm>

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace barn {

TemplatePrototype::TemplatePrototype(const ObjectTemplate& source, Engine& engine, AssetStore* store)
    : scene_(std::make_unique<Scene>(engine, "Template " + source.path())),
      storeSerial_(store ? store->serial() : 0) {
  ObjectBuilder builder(store, *scene_);
  record(builder.buildTemplate(source, nullptr), -1);

  // Both maps need the finished lists: they turn the builder's pointers into indexes, which stay
  // meaningful for a copy's own objects.
  std::unordered_map<const SceneObject*, int> nodeOf;
  for (size_t i = 0; i < nodes_.size(); ++i) nodeOf.emplace(nodes_[i].source, static_cast<int>(i));
  std::unordered_map<const Component*, int> partOf;
  for (size_t i = 0; i < parts_.size(); ++i) partOf.emplace(parts_[i].source, static_cast<int>(i));

  for (const ObjectBuilder::Pending& value : builder.takePending()) {
    const int part = partOf.at(value.component);
    const FieldInfo* field = value.value->field;
    if (field->copy) {
      builder.addPending(value);
      std::vector<const FieldInfo*>& copied = parts_[static_cast<size_t>(part)].copied;
      // A field may be pending more than once for one component; one entry is enough, as a copy
      // takes only the value the built component ends up with.
      if (std::find(copied.begin(), copied.end(), field) == copied.end()) copied.push_back(field);
    } else {
      objectValues_.push_back({part, value, value.scopeRoot ? nodeOf.at(value.scopeRoot) : -1});
    }
  }
  builder.setFields();
}

TemplatePrototype::~TemplatePrototype() = default;

void TemplatePrototype::record(const SceneObject& object, int parent) {
  const int index = static_cast<int>(nodes_.size());
  // Parents are recorded before children, and a node's parts lie side by side. A root with two
  // components and a child with one give firstPart 0, partCount 2 and firstPart 2, partCount 1.
  nodes_.push_back(
      {&object, parent, parts_.size(), object.components().size(), object.tag() != SceneObject::kDefaultTag});
  for (auto& component : object.components())
    parts_.push_back({component.get(), index, component->typeInfo(), {}});
  for (auto& child : object.children()) record(*child, index);
}

bool TemplatePrototype::rootActive() const {
  return nodes_.front().source->activeSelf();
}

SceneObject& TemplatePrototype::copy(Scene& scene, SceneObject* parent, AssetStore* store) const {
  // No hook runs while a copy is built (its root is inactive), so nothing can copy this
  // template again meanwhile and the scratch lists can be reused.
  std::vector<SceneObject*>& made = madeScratch_;
  std::vector<Component*>& components = componentScratch_;
  made.assign(nodes_.size(), nullptr);
  components.assign(parts_.size(), nullptr);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    const SceneObject& source = *node.source;
    // The parent's index is lower than the child's, so its copy is already made.
    SceneObject* under = node.parent < 0 ? parent : made[static_cast<size_t>(node.parent)];
    // The root is made inactive, before any component is added, and stays so until every
    // value is in place.
    const bool active = i != 0 && source.activeSelf();
    SceneObject& object =
        under ? under->createChild(source.name(), active) : scene.createObject(source.name(), active);
    made[i] = &object;
    object.reserve(node.partCount, source.children().size());
    if (node.ownTag) object.setTag(source.tag());
    object.setLayer(source.layer());
    object.setStatic(source.isStatic());
    // A new object stands at its parent's origin, unturned, at scale one.
    const Transform& placed = source.transform();
    Transform& transform = object.transform();
    if (placed.localPosition() != Vector3::zero()) transform.setLocalPosition(placed.localPosition());
    if (placed.localRotation() != Quaternion::identity()) transform.setLocalRotation(placed.localRotation());
    if (placed.localScale() != Vector3::one()) transform.setLocalScale(placed.localScale());
    for (size_t p = node.firstPart; p < node.firstPart + node.partCount; ++p) {
      const Part& part = parts_[p];
      std::unique_ptr<Component> component = part.type->createComponent();
      if (component->enabled() != part.source->enabled()) component->setEnabled(part.source->enabled());
      Component& added = object.addComponent(std::move(component));
      // Only fields the content set are taken; the others keep what createComponent gave them.
      for (const FieldInfo* field : part.copied) field->copy(added, *part.source);
      components[p] = &added;
    }
  }
  if (!objectValues_.empty()) {
    ObjectBuilder builder(store, scene);
    for (const ObjectValue& value : objectValues_) {
      // Work on a duplicate: the kept value points at the prototype's component and scope, which
      // must be swapped for this copy's while the original serves later copies.
      ObjectBuilder::Pending pending = value.value;
      pending.component = components[static_cast<size_t>(value.part)];
      pending.scopeRoot = value.scopeNode < 0 ? nullptr : made[static_cast<size_t>(value.scopeNode)];
      builder.addPending(pending);
    }
    try {
      builder.setFields();
    } catch (...) {
      // Destroying the root discards the half-filled copy before the error goes on to the caller.
      made.front()->destroy();
      throw;
    }
  }
  return *made.front();
}

}  // namespace barn
