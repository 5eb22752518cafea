/*
 * Keeps the tree of scene objects and turns changes in it into component hooks. Showing, hiding,
 * reparenting and destroying compare or check activeInHierarchy() and, in a live scene, let
 * propagateActivation() walk the subtree. Ownership moves through detachFromOwner() and
 * attachTo(), and a destroyed object is handed to the host instead of being deleted on the spot.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Scene.h"

namespace barn {

namespace {
// Counts every change that can turn an object's activeInHierarchy() around (an object shown or
// hidden, moved to another parent, destroyed), so that activation need not walk up the parent
// chain again after each hook when nothing changed. The hooks run on the thread that activates,
// so that thread's own count sees every change they make (and costs no locked instruction for
// each object a level copies).
thread_local uint64_t hierarchyChanges = 0;
void hierarchyChanged() {
  ++hierarchyChanges;
}
}  // namespace

SceneObject::SceneObject(Scene& scene, const std::string& name, bool active)
    : scene_(&scene), name_(name), activeSelf_(active) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0 to 31");
  layer_ = layer;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return alive();
}

void SceneObject::setActive(bool active) {
  if (active == activeSelf_ || !alive()) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  hierarchyChanged();
  bool now = activeInHierarchy();
  // Under a hidden parent both values are false, so only the flag is stored and no hook runs. When
  // the parent is shown, its walk reaches this child through activeSelf_.
  if (was != now && scene_->live()) propagateActivation(now);
}

void SceneObject::propagateActivation(bool nowActive) {
  if (!alive()) return;
  SceneHost& host = scene_->host();
  // activeInHierarchy(), asked again only after a hook changed some object's activeness.
  bool active = activeInHierarchy();
  uint64_t seen = hierarchyChanges;
  // Walks up the parents again only if the counter moved: with seen at 7 and the counter still 7
  // the stored answer is returned, while a hook that hides some object makes it 8 and forces a new
  // look.
  auto stillActive = [&] {
    uint64_t now = hierarchyChanges;
    if (now != seen) {
      seen = now;
      active = activeInHierarchy();
    }
    return active;
  };
  if (nowActive) {
    for (size_t i = 0; i < components_.size() && stillActive(); ++i) {
      Component* c = components_[i].get();
      if (!c->alive()) continue;
      if (!c->created_) {
        // Set before the hook, so that a nested activation started from onCreate() does not create
        // the component a second time.
        c->created_ = true;
        host.componentCreated(*c);
        c->onCreate();
      }
      // onCreate() may have destroyed or disabled the component, hidden the object, or already led
      // to onEnable() through a nested call, so each condition is tested afresh here.
      if (c->alive() && c->enabled_ && !c->enableCalled_ && stillActive()) {
        c->enableCalled_ = true;
        c->onEnable();
        if (!c->started_) host.componentEnabled(*c);
      }
    }
  } else {
    host.stopSequencesOf(*this);
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->alive() && c->enableCalled_) {
        c->enableCalled_ = false;
        c->onDisable();
      }
    }
  }
  // A hook may move or destroy the child it runs on (a manager that keeps itself across loads,
  // a copy that removes itself): then the next child has taken its place and must not be skipped.
  for (size_t i = 0; i < children_.size();) {
    SceneObject* child = children_[i].get();
    // A child with its own flag off was not active before and does not become so now, so its whole
    // subtree is left out. If a hook hid this object during the walk, the children receive false,
    // and components not yet enabled then get no hook.
    if (child->activeSelf_ && child->alive()) child->propagateActivation(nowActive && stillActive());
    if (i < children_.size() && children_[i].get() == child) ++i;
  }
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPlacement) {
  if (newParent == parent_ || !alive()) return;
  // Children are owned by their parent, so a cycle would form a ring of objects that own each
  // other and hang from no root.
  if (newParent == this || (newParent && newParent->isChildOf(*this)))
    throw std::logic_error("an object cannot become a child of itself or of its descendants");
  // Read before detaching, while the old parent chain still determines the world placement.
  Vector3 worldPosition = transform_.position();
  Quaternion worldRotation = transform_.rotation();
  Vector3 worldScale = transform_.lossyScale();
  bool wasActive = activeInHierarchy();

  std::unique_ptr<SceneObject> self = detachFromOwner();
  attachTo(newParent, std::move(self));

  if (keepWorldPlacement) {
    transform_.setPosition(worldPosition);
    transform_.setRotation(worldRotation);
    Vector3 parentScale = parent_ ? parent_->transform_.lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 needs a local scale of 3. Where the parent's
    // scale is 0 no local value can restore the world scale, so the world value is used as it is.
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.setLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                              divide(worldScale.z, parentScale.z)});
  } else {
    transform_.setLocalPosition(transform_.localPosition());  // counts as moved by code
  }
  bool nowActive = activeInHierarchy();
  // Moving between two active parents runs no hooks, since only the state before and after the
  // whole move is compared. The live check applies to the scene the object is in now.
  if (wasActive != nowActive && scene_->live()) propagateActivation(nowActive);
}

std::unique_ptr<SceneObject> SceneObject::detachFromOwner() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  if (it == siblings.end()) throw std::logic_error("scene object not found under its owner");
  // The list holds the owning pointer, so it is moved out before the erase; the caller must keep
  // the result, or this object is deleted.
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  hierarchyChanged();
  return self;
}

void SceneObject::attachTo(SceneObject* parent, std::unique_ptr<SceneObject> self, int index) {
  // Comes after detaching, because detachFromOwner() looks for a root in the list of its old
  // scene.
  if (parent && parent->scene_ != scene_) setSceneRecursive(parent->scene_);
  parent_ = parent;
  auto& siblings = parent ? parent->children_ : scene_->roots_;
  // With three siblings, index 1 inserts before the second, while -1 or 5 appends.
  if (index < 0 || static_cast<size_t>(index) > siblings.size())
    siblings.push_back(std::move(self));
  else
    siblings.insert(siblings.begin() + index, std::move(self));
}

void SceneObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->setSceneRecursive(scene);
}

int SceneObject::siblingIndex() const {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* current = this;
  // For "a/b" the first pass finds child "a" and leaves "b", and the second looks for "b" under
  // it. Only the first living child of a matching name is followed, so a later sibling also named
  // "a" is not tried. An empty path gives nullptr, not this object.
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& child : current->children_)
      if (child->alive() && child->name_ == part) {
        next = child.get();
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current == this ? nullptr : current);
}

std::string SceneObject::path() const {
  std::string result = name_;
  for (const SceneObject* o = parent_; o; o = o->parent_) result = o->name_ + "/" + result;
  return result;
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

SceneObject& SceneObject::createChild(const std::string& name, bool active) {
  // Made inactive, it never was active: no hook has anything to undo.
  auto child = std::unique_ptr<SceneObject>(new SceneObject(*scene_, name, active));
  SceneObject& ref = *child;
  ref.attachTo(this, std::move(child));
  return ref;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
  if (!alive()) throw std::logic_error("cannot add a component to a destroyed object");
  Component& ref = *component;
  ref.object_ = this;
  // Stored before any hook runs, so onCreate() can already find the component through its object.
  // On an inactive object or in a scene not yet live, the hooks wait for propagateActivation().
  components_.push_back(std::move(component));
  if (scene_->live() && activeInHierarchy()) {
    SceneHost& host = scene_->host();
    ref.created_ = true;
    host.componentCreated(ref);
    ref.onCreate();
    if (ref.alive() && ref.enabled_ && activeInHierarchy()) {
      ref.enableCalled_ = true;
      ref.onEnable();
      host.componentEnabled(ref);
    }
  }
  return ref;
}

void SceneObject::destroy() {
  if (!alive()) return;
  // Must precede endLifeRecursive(): the walk passes over dead objects and components, so
  // onDisable() would otherwise never be called.
  if (scene_->live() && activeInHierarchy()) propagateActivation(false);
  endLifeRecursive();
  scene_->host().retire(detachFromOwner());
}

void SceneObject::endLifeRecursive() {
  SceneHost& host = scene_->host();
  host.stopSequencesOf(*this);
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    // A component that never had onCreate() gets no onDestroy() either, but it is still reported
    // to the host and marked dead. Its life ends after the hook, which therefore sees it alive.
    if (c->created_) c->onDestroy();
    host.stopSequencesOf(*c);
    host.componentDestroyed(*c);
    c->endLife();
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->endLifeRecursive();
  // Last, so that the onDestroy() hooks of descendants still find this object alive.
  endLife();
  hierarchyChanged();
}

}  // namespace barn
