/*
 * Holds the table of reflected types and runs their operations by name. TypeRegistry::add creates
 * or resets a TypeInfo, which the builder then fills with fields and operations; later lookups go
 * by name or by C++ type to the same entry. TypeInfo::invoke matches an argument's kind against
 * the registered overloads and converts between int and float when it has to. The first call of
 * TypeRegistry::global() also installs the lookup that finds the entry of a component from its C++
 * type.
 */
#include "platform/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include "platform/scene/ComponentTypeLookup.h"
#include "platform/scene/SceneObject.h"

namespace barn {

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Object:
      return "object";
    case ArgKind::Asset:
      return "asset";
  }
  return "?";
}

std::string describe(const OpArg& arg) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(int v) const { return std::to_string(v); }
    // Gives the short form, "0.5", where std::to_string would give "0.500000".
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const Ref<SceneObject>& v) const { return v ? v->path() : "(missing object)"; }
    // Without this overload an Asset* would convert to bool and print as "true" or "false".
    std::string operator()(Asset* v) const { return v ? v->path() : "(no asset)"; }
  };
  return std::visit(Visitor{}, arg);
}

namespace {

const std::string& referencePath(const JsonNode& value, const char* kind) {
  if (value.isString()) return value.string();
  // Exactly one key is allowed, so an object with a further key beside the path is refused.
  if (value.isObject() && value.size() == 1 && value.has(kind)) return value.member(kind).string();
  value.expected(fmt::format("an {} reference {{\"{}\": \"path\"}}", kind, kind));
}

}  // namespace

const std::string& objectReferencePath(const JsonNode& value) {
  return referencePath(value, "object");
}

const std::string& assetReferencePath(const JsonNode& value) {
  return referencePath(value, "asset");
}

// The first field of that name wins. The pointer goes into fields_, so it holds only until another
// field is added or the type is registered again.
const FieldInfo* TypeInfo::field(const std::string& name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

// Looks at the name alone; invoke can still return false when no overload takes the argument.
bool TypeInfo::hasOperation(const std::string& name) const {
  for (auto& op : operations_)
    if (op.name == name) return true;
  return false;
}

namespace {

bool isNumeric(ArgKind kind) {
  return kind == ArgKind::Int || kind == ArgKind::Float;
}

OpArg convertNumeric(const OpArg& arg, ArgKind to) {
  float value =
      argKindOf(arg) == ArgKind::Int ? static_cast<float>(std::get<int>(arg)) : std::get<float>(arg);
  if (to == ArgKind::Int) return static_cast<int>(value);
  return value;
}

}  // namespace

bool TypeInfo::invoke(Tracked& owner, const std::string& name, const OpArg& arg) const {
  // The kind is the variant's index, so ArgKind must list its values in the order of OpArg's
  // alternatives.
  ArgKind given = argKindOf(arg);
  const OperationInfo* numeric = nullptr;
  const OperationInfo* bare = nullptr;
  // An exact match is called at once, but the fallbacks wait for the end of the loop because an
  // exact one may come later. With overloads for float and for no argument, int 3 calls the float
  // one with 3.0f, and a string calls the bare one and is dropped. Among several fallbacks of a
  // sort the last registered is used.
  for (auto& op : operations_) {
    if (op.name != name) continue;
    if (op.argument == given) {
      op.call(owner, arg);
      return true;
    }
    if (isNumeric(given) && isNumeric(op.argument)) numeric = &op;
    if (op.argument == ArgKind::None) bare = &op;
  }
  if (numeric) {
    numeric->call(owner, convertNumeric(arg, numeric->argument));
    return true;
  }
  if (bare) {
    bare->call(owner, OpArg{});
    return true;
  }
  return false;
}

namespace {
// Lets components added in code by their C++ type find their entry in the global registry.
class GlobalRegistryLookup final : public ComponentTypeLookup {
 public:
  const TypeInfo* typeOf(const Component& component) const override {
    // typeid on the reference gives the object's real class. The match is exact: an unregistered
    // subclass of a registered type yields nullptr.
    return TypeRegistry::global().find(std::type_index(typeid(component)));
  }
  const std::string& nameOf(const TypeInfo& info) const override { return info.name(); }
};
}  // namespace

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  static const GlobalRegistryLookup lookup;
  // The static's initialiser runs install once, on the first call; `lookup` is static as well, so
  // the installed pointer stays valid.
  static const bool installed = (ComponentTypeLookup::install(&lookup), true);
  (void)installed;
  return registry;
}

TypeInfo& TypeRegistry::add(const std::string& name, std::type_index type) {
  auto existing = byName_.find(name);
  if (existing != byName_.end()) {
    if (existing->second->type() != type)
      throw std::logic_error(fmt::format("type name '{}' registered twice for different types", name));
    // Registering again (tests set the registry up more than once) starts from a clean table.
    // Reset in place: components and assets keep pointers to their TypeInfo.
    *existing->second = TypeInfo(name, type);
    return *existing->second;
  }
  auto info = std::make_unique<TypeInfo>(name, type);
  TypeInfo& ref = *info;
  byName_.emplace(name, std::move(info));
  // The unique_ptr's move into the map does not move the TypeInfo, so `ref` and this pointer stay
  // good. A type registered under a second name is found by type under the newer one, and by name
  // under both.
  byType_[type] = &ref;
  return ref;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// The names come out sorted, as byName_ is a std::map.
std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> result;
  for (auto& [name, info] : byName_) result.push_back(name);
  return result;
}

}  // namespace barn
