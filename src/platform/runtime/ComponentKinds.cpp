/*
 * Keeps one list for each component kind asked for. The first request scans the components that
 * exist, and later ones are appended as they are created. Bit i of a type's mask stands for
 * kinds_[i], hence the limit of 64 kinds.
 */
#include "platform/runtime/ComponentKinds.h"

#include <stdexcept>

namespace barn {

const std::vector<Ref<Component>>& ComponentKinds::listOf(std::type_index type, Matches matches,
                                                          const std::vector<Component*>& created) {
  for (auto& kind : kinds_)
    if (kind->type == type) {
      std::erase_if(kind->items, [](const Ref<Component>& c) { return c.empty(); });
      return kind->items;
    }
  if (kinds_.size() == 64) throw std::logic_error("too many component kinds are listed");
  Kind& kind = *kinds_.emplace_back(std::make_unique<Kind>(Kind{type, matches, {}}));
  // The types already seen are asked again, of every kind.
  kindsOfType_.clear();
  for (Component* c : created)
    if (c && c->alive() && matches(*c)) kind.items.emplace_back(c);
  return kind.items;
}

uint64_t ComponentKinds::kindsOf(const Component& component) {
  auto [it, isNew] = kindsOfType_.try_emplace(&typeid(component), 0);
  if (isNew)
    for (size_t i = 0; i < kinds_.size(); ++i)
      if (kinds_[i]->matches(component)) it->second |= uint64_t{1} << i;
  return it->second;
}

void ComponentKinds::created(Component& component) {
  if (kinds_.empty()) return;
  uint64_t kinds = kindsOf(component);
  // A mask of 0b101 appends to kinds_[0] and kinds_[2]; the loop ends once no set bit is left.
  for (size_t i = 0; kinds; ++i, kinds >>= 1)
    if (kinds & 1) kinds_[i]->items.emplace_back(&component);
}

}  // namespace barn
