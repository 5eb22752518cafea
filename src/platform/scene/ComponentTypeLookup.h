#pragma once

#include <string>

namespace barn {

class Component;
class TypeInfo;

// Finds the reflected type of a component that was not made through the type registry (added in
// code by its C++ type). The reflection layer installs the lookup; scenes know no more of it.
class ComponentTypeLookup {
 public:
  virtual ~ComponentTypeLookup() = default;
  // The type's entry, or nullptr for unregistered types.
  virtual const TypeInfo* typeOf(const Component& component) const = 0;
  virtual const std::string& nameOf(const TypeInfo& info) const = 0;

  // The installed lookup (nullptr while none is: no type is registered then either).
  static const ComponentTypeLookup* installed();
  static void install(const ComponentTypeLookup* lookup);
};

}  // namespace barn
