#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/BlockPool.h"
#include "platform/core/Ref.h"
#include "platform/scene/Contact.h"
#include "platform/scene/Sequence.h"

namespace barn {

class SceneObject;
class Transform;
class TypeInfo;
class Engine;
class SceneHost;

// Behaviour attached to a scene object. The engine calls the hooks in this order:
//   onCreate      when the object is first active in a live scene (once);
//   onEnable      after onCreate and whenever it becomes active and enabled again;
//   onStart       once, before its first physics or frame step, if enabled;
//   onFixedUpdate every physics step, then contact and trigger hooks of that step;
//   onUpdate      every frame; then due timed sequences; then animation;
//   onLateUpdate  every frame after animation;
//   onDisable / onDestroy when it stops being active or is destroyed.
// A destroyed component is called no more.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;
  BARN_POOLED_ALLOCATION

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  // The engine running the object's scene (defined with the engine).
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The reflected type (name, fields, operations), or nullptr for unregistered types.
  const TypeInfo* typeInfo() const;
  std::string typeName() const;

  template <class T>
  T* getComponent() const;

  // This component as a T, or nullptr: a dynamic_cast remembered per component, for systems
  // that ask the same components every frame (a failed dynamic_cast compares type names).
  template <class T>
  T* as() const;

  // Starts a timed sequence owned by this component. It runs at once up to its first wait,
  // then resumes after the frame steps; it ends with the component, or when the object is
  // deactivated.
  SequenceId startSequence(Sequence sequence);
  void stopSequence(SequenceId id);
  void stopAllSequences();

  void destroy();

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedUpdate() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  // The application lost (true) or regained (false) the foreground.
  virtual void onApplicationPause(bool) {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class TypeRegistry;

  SceneHost& sceneHost() const;

  SceneObject* object_ = nullptr;
  mutable const TypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  size_t liveIndex_ = 0;                           // its place in the engine's list of created components
  size_t pendingIndex_ = static_cast<size_t>(-1);  // its place among those waiting to start
  // For as(): the kinds asked about so far, and those of them this component is.
  mutable uint64_t kindsAsked_ = 0, kindsHeld_ = 0;
};

namespace component_kind_detail {
// A bit of its own for each type as() is asked about; 0 once 64 are taken.
uint64_t nextKindBit();
template <class T>
uint64_t kindBit() {
  static const uint64_t bit = nextKindBit();
  return bit;
}
}  // namespace component_kind_detail

template <class T>
T* Component::as() const {
  auto* self = const_cast<Component*>(this);
  if constexpr (!std::is_base_of_v<Component, std::remove_const_t<T>>) {
    return dynamic_cast<T*>(self);
  } else {
    const uint64_t bit = component_kind_detail::kindBit<std::remove_const_t<T>>();
    if (!bit) return dynamic_cast<T*>(self);
    if (!(kindsAsked_ & bit)) {
      kindsAsked_ |= bit;
      if (dynamic_cast<T*>(self)) kindsHeld_ |= bit;
    }
    return (kindsHeld_ & bit) ? static_cast<T*>(self) : nullptr;
  }
}

}  // namespace barn

// Component::getComponent is defined at the end of SceneObject.h.
#include "platform/scene/SceneObject.h"
