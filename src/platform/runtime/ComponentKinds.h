#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace barn {

// Lists of the created components of the few kinds some system visits every frame (canvases,
// particle systems, trails), kept up to date as components are created, so that the system
// need not walk every object of a level to find them. Destroyed components drop out.
class ComponentKinds {
 public:
  // The created components that are a T, in the order they were created. The first call for a
  // kind finds those among `created` (every component created so far). The list grows while
  // components are created: walk it by index.
  template <class T>
  const std::vector<Ref<Component>>& of(const std::vector<Component*>& created) {
    return listOf(
        typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, created);
  }
  void created(Component& component);

 private:
  using Matches = bool (*)(const Component&);
  struct Kind {
    std::type_index type;
    Matches matches;
    std::vector<Ref<Component>> items;
  };
  const std::vector<Ref<Component>>& listOf(std::type_index type, Matches matches,
                                            const std::vector<Component*>& created);
  // Which kinds (a bit each) a concrete component type is of: asked once per type.
  uint64_t kindsOf(const Component& component);

  std::vector<std::unique_ptr<Kind>> kinds_;  // each list stays where it is as kinds are added
  // Keyed by the type's identity (a type seen through two libraries simply has two entries).
  std::unordered_map<const std::type_info*, uint64_t> kindsOfType_;
};

}  // namespace barn
