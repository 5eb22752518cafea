#include "platform/scene/Component.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace barn {

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}

Engine& Component::engine() const {
  return object_->scene()->engine();
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_ || !alive()) return;
  enabled_ = enabled;
  if (!created_ || !object_->activeInHierarchy()) return;
  if (enabled && !enableCalled_) {
    enableCalled_ = true;
    onEnable();
    if (!started_) engine().componentEnabled(*this);
  } else if (!enabled && enableCalled_) {
    enableCalled_ = false;
    onDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return alive() && enabled_ && object_->activeInHierarchy();
}

const TypeInfo* Component::typeInfo() const {
  if (!typeInfo_) typeInfo_ = TypeRegistry::global().find(std::type_index(typeid(*this)));
  return typeInfo_;
}

std::string Component::typeName() const {
  const TypeInfo* info = typeInfo();
  return info ? info->name() : typeid(*this).name();
}

SequenceId Component::startSequence(Sequence sequence) {
  if (!alive()) return 0;
  return engine().startSequence(*this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
  engine().stopSequence(id);
}

void Component::stopAllSequences() {
  engine().stopSequencesOf(*this);
}

void Component::destroy() {
  if (!alive()) return;
  Engine& eng = engine();
  if (enableCalled_) {
    enableCalled_ = false;
    onDisable();
  }
  if (created_) onDestroy();
  eng.stopSequencesOf(*this);
  eng.componentDestroyed(*this);
  endLife();
  auto& list = object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  if (it != list.end()) {
    std::unique_ptr<Component> self = std::move(*it);
    list.erase(it);
    eng.retire(std::move(self));
  }
}

}  // namespace barn
