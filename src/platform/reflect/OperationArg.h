/*
 * Unpacks the one argument of an event or a control into the C++ type that an operation's
 * parameter has. TypeBuilder::operation strips const and reference from the parameter type,
 * records `kind` with the operation and calls `from` when it runs. TypeInfo::invoke picks the
 * operation by comparing kinds, so `kind` must name the alternative that `from` looks for. On
 * another alternative `from` returns a zero, empty or null value instead of throwing.
 */
#pragma once

#include <string>
#include <type_traits>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace barn {

// How an operation's C++ parameter is filled from the argument of an event or a control.

template <>
struct OperationArg<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int from(const OpArg& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
};
template <>
struct OperationArg<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float from(const OpArg& a) { return std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f; }
};
template <>
struct OperationArg<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  // The check comes first because std::get throws when the variant holds another type.
  static bool from(const OpArg& a) { return std::holds_alternative<bool>(a) && std::get<bool>(a); }
};
template <>
struct OperationArg<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string from(const OpArg& a) {
    return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
  }
};
template <>
struct OperationArg<SceneObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static SceneObject* from(const OpArg& a) {
    return std::holds_alternative<Ref<SceneObject>>(a) ? std::get<Ref<SceneObject>>(a).get() : nullptr;
  }
};
template <>
struct OperationArg<Ref<SceneObject>> {
  // The same kind as SceneObject*, so invoke cannot tell overloads apart that differ only in this;
  // the one registered first is called.
  static constexpr ArgKind kind = ArgKind::Object;
  static Ref<SceneObject> from(const OpArg& a) {
    return std::holds_alternative<Ref<SceneObject>>(a) ? std::get<Ref<SceneObject>>(a) : Ref<SceneObject>();
  }
};
// An enumeration travels as an int: 2 becomes the enumerator with value 2, and a float 2.7 reaches
// it as 2 after invoke's conversion.
template <class E>
requires std::is_enum_v<E>
struct OperationArg<E> {
  static constexpr ArgKind kind = ArgKind::Int;
  static E from(const OpArg& a) { return static_cast<E>(OperationArg<int>::from(a)); }
};
template <class T>
requires std::is_base_of_v<Asset, T>
struct OperationArg<T*> {
  static constexpr ArgKind kind = ArgKind::Asset;
  static T* from(const OpArg& a) {
    // The kind says only that it is an asset. One of another class becomes nullptr and the
    // operation is still called, so its method must expect null.
    return std::holds_alternative<Asset*>(a) ? dynamic_cast<T*>(std::get<Asset*>(a)) : nullptr;
  }
};

}  // namespace barn
