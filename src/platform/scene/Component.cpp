/*
 * Carries a component through enabling, disabling and destruction, and passes its timed sequences
 * to the host of its object's scene. It shares created_, enableCalled_ and started_ with the
 * activation walk in SceneObject.cpp: whichever side calls a hook also sets the flag, so the other
 * does not call it again.
 */
#include "platform/scene/Component.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "platform/scene/ComponentTypeLookup.h"
#include "platform/scene/Scene.h"

namespace barn {

Component::~Component() = default;

namespace component_kind_detail {
uint64_t nextKindBit() {
  static std::atomic<int> taken{0};
  int index = taken.fetch_add(1);
  // Index 0 gives 1 and index 63 the top bit. Shifting a 64-bit value by 64 is undefined, so later
  // types get 0, which makes as() use a plain dynamic_cast.
  return index < 64 ? uint64_t{1} << index : 0;
}
}  // namespace component_kind_detail

Transform& Component::transform() const {
  return object_->transform();
}

SceneHost& Component::sceneHost() const {
  return object_->scene()->host();
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_ || !alive()) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes; propagateActivation() reads it once the object
  // becomes active.
  if (!created_ || !object_->activeInHierarchy()) return;
  if (enabled && !enableCalled_) {
    enableCalled_ = true;
    onEnable();
    if (!started_) sceneHost().componentEnabled(*this);
  } else if (!enabled && enableCalled_) {
    enableCalled_ = false;
    onDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return alive() && enabled_ && object_->activeInHierarchy();
}

const TypeInfo* Component::typeInfo() const {
  if (!typeInfo_)
    if (const ComponentTypeLookup* lookup = ComponentTypeLookup::installed())
      typeInfo_ = lookup->typeOf(*this);
  return typeInfo_;
}

std::string Component::typeName() const {
  const TypeInfo* info = typeInfo();
  return info ? ComponentTypeLookup::installed()->nameOf(*info) : typeid(*this).name();
}

SequenceId Component::startSequence(Sequence sequence) {
  if (!alive()) return 0;
  return sceneHost().startSequence(*this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
  sceneHost().stopSequence(id);
}

void Component::stopAllSequences() {
  sceneHost().stopSequencesOf(*this);
}

void Component::destroy() {
  if (!alive()) return;
  SceneHost& host = sceneHost();
  if (enableCalled_) {
    enableCalled_ = false;
    onDisable();
  }
  if (created_) onDestroy();
  host.stopSequencesOf(*this);
  host.componentDestroyed(*this);
  endLife();
  auto& list = object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  if (it != list.end()) {
    // Taken out before the erase, which would otherwise delete this component while its own
    // destroy() is still running.
    std::unique_ptr<Component> self = std::move(*it);
    list.erase(it);
    host.retire(std::move(self));
  }
}

}  // namespace barn
