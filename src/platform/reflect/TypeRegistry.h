#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/reflect/OpArg.h"
#include "platform/scene/Component.h"
#include "platform/serialization/ContentError.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

class Component;
class SceneObject;

// What reading a field from content may need beyond the value: the loader resolves references
// to scene objects and assets. Failures go through the value's node, which names the file,
// the object path and the field.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Resolves an object reference ({"object": "World/Player"} or a path string). Null reads as empty.
  virtual SceneObject* resolveObject(const JsonNode& value) = 0;
  // Resolves an asset reference ({"asset": "assets/SOPlayer.json"} or a path string) of the given type.
  virtual Asset* resolveAsset(const JsonNode& value, const std::type_info& type) = 0;
};

// The path of an object reference: {"object": "World/Player"} or the path as a plain string.
// Fails on anything else; null is for the caller to handle.
const std::string& objectReferencePath(const JsonNode& value);
// The path of an asset reference: {"asset": "assets/SOPlayer.json"} or the path as a plain string.
const std::string& assetReferencePath(const JsonNode& value);

struct FieldInfo {
  std::string name;
  std::function<void(Tracked& owner, const JsonNode& value, FieldContext& context)> read;
  std::function<nlohmann::json(const Tracked& owner)> write;
  // Copies the value from one owner of the type to another. Empty for values that name
  // scene objects: a copy of those must be pointed at the copied objects instead.
  std::function<void(Tracked& to, const Tracked& from)> copy;
};

struct OperationInfo {
  std::string name;
  ArgKind argument = ArgKind::None;
  std::function<void(Tracked& owner, const OpArg& arg)> call;
};

// The reflection of one component or data-asset type: how to make one, its content fields
// and the operations that animation events and controls may call by name.
class TypeInfo {
 public:
  TypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  bool isComponent() const { return static_cast<bool>(makeComponent_); }
  bool isAsset() const { return static_cast<bool>(makeAsset_); }

  std::unique_ptr<Component> createComponent() const { return makeComponent_(); }
  std::unique_ptr<Asset> createAsset() const { return makeAsset_(); }

  const FieldInfo* field(const std::string& name) const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }
  bool hasOperation(const std::string& name) const;

  // Calls the operation `name` with `arg`, choosing among same-named overloads: the exact
  // argument kind first, then a numeric conversion, then the argument-less form.
  // Returns false when the type has no operation of that name taking such an argument.
  bool invoke(Tracked& owner, const std::string& name, const OpArg& arg) const;

 private:
  template <class T>
  friend class TypeBuilder;
  friend class TypeRegistry;

  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> makeComponent_;
  std::function<std::unique_ptr<Asset>()> makeAsset_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
};

// Converts a field between its C++ type and content JSON. Specialised in FieldTraits.h.
template <class T, class Enable = void>
struct FieldTraits;

// Maps a C++ parameter type of an operation to the kind of argument it takes.
template <class A>
struct OperationArg;

// Whether values of a field type name scene objects; FieldTraits say so with
// `static constexpr bool refersToObjects = true`.
template <class M>
constexpr bool fieldRefersToObjects() {
  if constexpr (requires { FieldTraits<M>::refersToObjects; })
    return FieldTraits<M>::refersToObjects;
  else
    return false;
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& field(std::string name, M T::*member) {
    FieldInfo info;
    info.name = std::move(name);
    info.read = [member](Tracked& owner, const JsonNode& value, FieldContext& context) {
      FieldTraits<M>::read(value, context, static_cast<T&>(owner).*member);
    };
    info.write = [member](const Tracked& owner) {
      return FieldTraits<M>::write(static_cast<const T&>(owner).*member);
    };
    if constexpr (std::is_copy_assignable_v<M> && !fieldRefersToObjects<M>())
      info.copy = [member](Tracked& to, const Tracked& from) {
        static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
      };
    info_.fields_.push_back(std::move(info));
    return *this;
  }

  template <class R>
  TypeBuilder& operation(std::string name, R (T::*method)()) {
    info_.operations_.push_back({std::move(name), ArgKind::None, [method](Tracked& owner, const OpArg&) {
                                   (static_cast<T&>(owner).*method)();
                                 }});
    return *this;
  }

  template <class R>
  TypeBuilder& operation(std::string name, R (T::*method)() const) {
    info_.operations_.push_back({std::move(name), ArgKind::None, [method](Tracked& owner, const OpArg&) {
                                   (static_cast<const T&>(owner).*method)();
                                 }});
    return *this;
  }

  template <class R, class A>
  TypeBuilder& operation(std::string name, R (T::*method)(A)) {
    using Arg = OperationArg<std::remove_cvref_t<A>>;
    info_.operations_.push_back({std::move(name), Arg::kind, [method](Tracked& owner, const OpArg& arg) {
                                   (static_cast<T&>(owner).*method)(Arg::from(arg));
                                 }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& global();

  // Registers a component type; T::reflect(TypeBuilder<T>&) is called when T has one.
  template <class T>
  TypeBuilder<T> addComponent(const std::string& name) {
    TypeInfo& info = add(name, typeid(T));
    info.makeComponent_ = [&info] {
      auto component = std::unique_ptr<Component>(new T());
      component->typeInfo_ = &info;
      return component;
    };
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::reflect(builder); }) T::reflect(builder);
    return builder;
  }

  // Registers a data-asset type loaded from content by its type name.
  template <class T>
  TypeBuilder<T> addAsset(const std::string& name) {
    TypeInfo& info = add(name, typeid(T));
    info.makeAsset_ = [] { return std::unique_ptr<Asset>(new T()); };
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::reflect(builder); }) T::reflect(builder);
    return builder;
  }

  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(std::type_index type) const;
  bool contains(const std::string& name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;

 private:
  TypeInfo& add(const std::string& name, std::type_index type);

  std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

}  // namespace barn
