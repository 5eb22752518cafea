#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace barn {

// Names for an enumeration's values in content ("arcade" as well as 1). Specialise with
// `static constexpr std::array<std::pair<const char*, int>, N> names`.
template <class E>
struct EnumNames {};

namespace field_detail {
[[noreturn]] void wrongType(FieldContext& context, const char* expected, const nlohmann::json& value);
float readFloat(const nlohmann::json& value, FieldContext& context);
}  // namespace field_detail

template <>
struct FieldTraits<bool> {
  static void read(const nlohmann::json& v, FieldContext& c, bool& out) {
    if (!v.is_boolean()) field_detail::wrongType(c, "a bool", v);
    out = v.get<bool>();
  }
  static nlohmann::json write(bool v) { return v; }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static void read(const nlohmann::json& v, FieldContext& c, I& out) {
    if (!v.is_number_integer()) field_detail::wrongType(c, "a whole number", v);
    auto value = v.get<long long>();
    if (value < static_cast<long long>(std::numeric_limits<I>::min()) ||
        value > static_cast<long long>(std::numeric_limits<I>::max()))
      c.fail("the number " + v.dump() + " is out of range");
    out = static_cast<I>(value);
  }
  static nlohmann::json write(I v) { return v; }
};

template <>
struct FieldTraits<float> {
  static void read(const nlohmann::json& v, FieldContext& c, float& out) {
    out = field_detail::readFloat(v, c);
  }
  static nlohmann::json write(float v) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static void read(const nlohmann::json& v, FieldContext& c, std::string& out) {
    if (!v.is_string()) field_detail::wrongType(c, "a string", v);
    out = v.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vector2> {
  static void read(const nlohmann::json& v, FieldContext& c, Vector2& out) {
    if (!v.is_array() || v.size() != 2) field_detail::wrongType(c, "[x, y]", v);
    out = {field_detail::readFloat(v[0], c), field_detail::readFloat(v[1], c)};
  }
  static nlohmann::json write(Vector2 v) { return {v.x, v.y}; }
};

template <>
struct FieldTraits<Vector3> {
  static void read(const nlohmann::json& v, FieldContext& c, Vector3& out) {
    if (!v.is_array() || v.size() != 3) field_detail::wrongType(c, "[x, y, z]", v);
    out = {field_detail::readFloat(v[0], c), field_detail::readFloat(v[1], c),
           field_detail::readFloat(v[2], c)};
  }
  static nlohmann::json write(Vector3 v) { return {v.x, v.y, v.z}; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void read(const nlohmann::json& v, FieldContext& c, Color& out);
  static nlohmann::json write(Color v) { return {v.r, v.g, v.b, v.a}; }
};

template <>
struct FieldTraits<Rect> {
  static void read(const nlohmann::json& v, FieldContext& c, Rect& out) {
    if (!v.is_array() || v.size() != 4) field_detail::wrongType(c, "[x, y, width, height]", v);
    out = {field_detail::readFloat(v[0], c), field_detail::readFloat(v[1], c),
           field_detail::readFloat(v[2], c), field_detail::readFloat(v[3], c)};
  }
  static nlohmann::json write(Rect v) { return {v.x, v.y, v.width, v.height}; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const nlohmann::json& v, FieldContext& c, E& out) {
    if (v.is_number_integer()) {
      out = static_cast<E>(v.get<int>());
      return;
    }
    if constexpr (requires { EnumNames<E>::names; }) {
      if (v.is_string()) {
        for (auto& [name, value] : EnumNames<E>::names)
          if (v.get<std::string>() == name) {
            out = static_cast<E>(value);
            return;
          }
        c.fail("unknown value " + v.dump());
      }
    }
    field_detail::wrongType(c, "an enumeration value", v);
  }
  static nlohmann::json write(E v) {
    if constexpr (requires { EnumNames<E>::names; }) {
      for (auto& [name, value] : EnumNames<E>::names)
        if (value == static_cast<int>(v)) return name;
    }
    return static_cast<int>(v);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr bool refersToObjects = fieldRefersToObjects<T>();
  static void read(const nlohmann::json& v, FieldContext& c, std::vector<T>& out) {
    if (!v.is_array()) field_detail::wrongType(c, "an array", v);
    std::vector<T> result(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldTraits<T>::read(v[i], c, result[i]);
    out = std::move(result);
  }
  static nlohmann::json write(const std::vector<T>& v) {
    nlohmann::json array = nlohmann::json::array();
    for (auto& item : v) array.push_back(FieldTraits<T>::write(item));
    return array;
  }
};

template <>
struct FieldTraits<std::vector<bool>> {
  static void read(const nlohmann::json& v, FieldContext& c, std::vector<bool>& out) {
    if (!v.is_array()) field_detail::wrongType(c, "an array", v);
    std::vector<bool> result(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      bool item = false;
      FieldTraits<bool>::read(v[i], c, item);
      result[i] = item;
    }
    out = std::move(result);
  }
  static nlohmann::json write(const std::vector<bool>& v) {
    nlohmann::json array = nlohmann::json::array();
    for (bool item : v) array.push_back(item);
    return array;
  }
};

// A reference to a scene object: {"object": "World/Player"}, or null for none.
template <>
struct FieldTraits<Ref<SceneObject>> {
  static constexpr bool refersToObjects = true;
  static void read(const nlohmann::json& v, FieldContext& c, Ref<SceneObject>& out) {
    out = c.resolveObject(v);
  }
  static nlohmann::json write(const Ref<SceneObject>& v) { return v ? nlohmann::json(v->path()) : nullptr; }
};

// A reference to a component: the object holding it, {"object": "World/Player"}; the
// component of the field's type on that object is taken.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr bool refersToObjects = true;
  static void read(const nlohmann::json& v, FieldContext& c, Ref<T>& out) {
    SceneObject* object = c.resolveObject(v);
    if (!object) {
      out = nullptr;
      return;
    }
    T* component = object->getComponent<T>();
    if (!component) c.fail("the object '" + object->path() + "' has no component of the field's type");
    out = component;
  }
  static nlohmann::json write(const Ref<T>& v) { return v ? nlohmann::json(v->object().path()) : nullptr; }
};

// An asset: {"asset": "assets/SOPlayer.json"} (or the path as a plain string), null for none.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void read(const nlohmann::json& v, FieldContext& c, T*& out) {
    Asset* asset = c.resolveAsset(v, typeid(T));
    if (asset && !dynamic_cast<T*>(asset))
      c.fail("the asset '" + asset->path() + "' is not of the field's type");
    out = static_cast<T*>(asset);
  }
  static nlohmann::json write(const T* v) { return v ? nlohmann::json(v->path()) : nullptr; }
};

}  // namespace barn
