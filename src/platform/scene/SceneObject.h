#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace barn {

class Scene;
class SceneObject;

// An object's children and components (and a scene's roots), in lists from the block pool.
using ObjectList = std::vector<std::unique_ptr<SceneObject>, PoolAllocator<std::unique_ptr<SceneObject>>>;
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

// A node of a scene: name, tag, layer, active flag, static flag, a transform, ordered
// children and components. Owned by its parent, or by its scene when it is a root.
class SceneObject : public Tracked {
 public:
  ~SceneObject() override;
  BARN_POOLED_ALLOCATION

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // The tag of an object never given one.
  static constexpr std::string_view kDefaultTag = "Untagged";
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // Collision layer, 0 to 31.
  int layer() const { return layer_; }
  void setLayer(int layer);
  bool isStatic() const { return static_; }
  void setStatic(bool isStatic) { static_ = isStatic; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Activating runs the creation hook of components never created before, then enable
  // hooks; deactivating runs disable hooks and ends the timed sequences of the subtree.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Scene* scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  // Moves this object under `newParent` (nullptr: a root of its scene). With
  // keepWorldPlacement the world position, rotation and scale stay as they were.
  void setParent(SceneObject* newParent, bool keepWorldPlacement = true);
  size_t childCount() const { return children_.size(); }
  // Child by index; nullptr when out of range.
  SceneObject* child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  const ObjectList& children() const { return children_; }
  int siblingIndex() const;
  // A direct child by name, or a descendant by a "a/b/c" path.
  SceneObject* find(std::string_view path) const;
  // The path from the scene root, "World/Player/persona".
  std::string path() const;
  bool isChildOf(const SceneObject& ancestor) const;

  // Creates a child object (active unless asked otherwise, at the parent's origin).
  // The name is copied once (a level copies thousands of short names).
  SceneObject& createChild(const std::string& name, bool active = true);
  // Room for this many components and children, for builders that know them in advance.
  void reserve(size_t components, size_t children) {
    components_.reserve(components);
    children_.reserve(children);
  }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& addComponent(std::unique_ptr<Component> component);
  const ComponentList& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = c->template as<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> result;
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = c->template as<T>()) result.push_back(t);
    return result;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (auto& c : children_)
      if (T* found = c->getComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (auto& c : children_) c->getComponentsInChildren<T>(out, includeInactive);
  }
  // This object first, then its ancestors.
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  // Destroys this object, its children and components. Refs to them read empty at once;
  // the memory is released at the end of the frame.
  void destroy();

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  SceneObject(Scene& scene, const std::string& name, bool active = true);

  std::unique_ptr<SceneObject> detachFromOwner();
  void attachTo(SceneObject* parent, std::unique_ptr<SceneObject> self, int index = -1);
  void setSceneRecursive(Scene* scene);
  // Runs creation and enable hooks for the newly active subtree (or disable hooks).
  void propagateActivation(bool nowActive);
  void endLifeRecursive();

  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::string name_;
  std::string tag_{kDefaultTag};
  int layer_ = 0;
  bool static_ = false;
  bool activeSelf_ = true;
  Transform transform_{*this};
  ObjectList children_;
  ComponentList components_;
};

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace barn
