/*
 * Converts fields between their C++ types and content JSON, one FieldTraits specialisation for
 * each kind of type. TypeBuilder::field picks the specialisation from the member's type at compile
 * time and stores its read and write in the type's FieldInfo. Plain values are taken straight from
 * the JsonNode, lists call the traits of their element type, and references to objects and assets
 * are resolved through the FieldContext. Traits that set refersToObjects make the builder leave
 * out the field's copy function.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

// Names for an enumeration's values in content ("arcade" as well as 1). Specialise with
// `static constexpr std::array<std::pair<const char*, int>, N> names`.
template <class E>
struct EnumNames {};

template <>
struct FieldTraits<bool> {
  static void read(const JsonNode& v, FieldContext&, bool& out) { out = v.boolean(); }
  static nlohmann::json write(bool v) { return v; }
};

// bool is an integral type in C++ too; the condition leaves it to the specialisation above.
template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static void read(const JsonNode& v, FieldContext&, I& out) { out = v.integer<I>(); }
  static nlohmann::json write(I v) { return v; }
};

template <>
struct FieldTraits<float> {
  static void read(const JsonNode& v, FieldContext&, float& out) { out = v.number(); }
  static nlohmann::json write(float v) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static void read(const JsonNode& v, FieldContext&, std::string& out) { out = v.string(); }
  static nlohmann::json write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vector2> {
  static void read(const JsonNode& v, FieldContext&, Vector2& out) { out = v.vector2(); }
  // nlohmann::json turns a braced list of numbers into an array, so this writes [x, y].
  static nlohmann::json write(Vector2 v) { return {v.x, v.y}; }
};

template <>
struct FieldTraits<Vector3> {
  static void read(const JsonNode& v, FieldContext&, Vector3& out) { out = v.vector3(); }
  static nlohmann::json write(Vector3 v) { return {v.x, v.y, v.z}; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void read(const JsonNode& v, FieldContext&, Color& out) { out = v.color(); }
  static nlohmann::json write(Color v) { return {v.r, v.g, v.b, v.a}; }
};

template <>
struct FieldTraits<Rect> {
  static void read(const JsonNode& v, FieldContext&, Rect& out) {
    // The size is checked before any element is taken, so a short or long array is reported as a
    // whole.
    if (!v.isArray() || v.size() != 4) v.expected("[x, y, width, height]");
    out = {v.element(0).number(), v.element(1).number(), v.element(2).number(), v.element(3).number()};
  }
  static nlohmann::json write(Rect v) { return {v.x, v.y, v.width, v.height}; }
};

// Enumerations: their number, or their name when EnumNames gives the names.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const JsonNode& v, FieldContext&, E& out) {
    // A number is cast as it stands and is not compared with the names.
    if (v.isInteger()) {
      out = static_cast<E>(v.integer<int>());
      return;
    }
    // The unspecialised EnumNames is empty, so for an enumeration without names this branch is not
    // compiled and a string ends in the error below.
    if constexpr (requires { EnumNames<E>::names; }) {
      if (v.isString()) {
        out = static_cast<E>(v.enumeration(JsonNames<int>(EnumNames<E>::names)));
        return;
      }
    }
    v.expected("an enumeration value");
  }
  static nlohmann::json write(E v) {
    if constexpr (requires { EnumNames<E>::names; }) {
      // The first name with the value wins, so of two names sharing a value both can be read but
      // only the earlier is written. A value with no name is written as its number.
      for (auto& [name, value] : EnumNames<E>::names)
        if (value == static_cast<int>(v)) return name;
    }
    return static_cast<int>(v);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  // Taken over from the element type, so a list of references, even a nested one, is not copied by
  // plain assignment either.
  static constexpr bool refersToObjects = fieldRefersToObjects<T>();
  static void read(const JsonNode& v, FieldContext& c, std::vector<T>& out) {
    // Filled apart from `out` and moved in at the end: the content replaces the old list instead
    // of adding to it, and an element that fails to read leaves the old list whole.
    std::vector<T> result;
    v.forEachElement(
        [&](size_t, const JsonNode& item) { FieldTraits<T>::read(item, c, result.emplace_back()); });
    out = std::move(result);
  }
  static nlohmann::json write(const std::vector<T>& v) {
    // Made an array explicitly, because a default json value is null and an empty list must come
    // out as [].
    nlohmann::json array = nlohmann::json::array();
    for (auto& item : v) array.push_back(FieldTraits<T>::write(item));
    return array;
  }
};

// std::vector<bool> packs its values into bits and has no bool& to hand to
// FieldTraits<bool>::read, so each value is read first and then pushed.
template <>
struct FieldTraits<std::vector<bool>> {
  static void read(const JsonNode& v, FieldContext&, std::vector<bool>& out) {
    std::vector<bool> result;
    v.forEachElement([&](size_t, const JsonNode& item) { result.push_back(item.boolean()); });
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
  static void read(const JsonNode& v, FieldContext& c, Ref<SceneObject>& out) { out = c.resolveObject(v); }
  // Writes the bare path, which objectReferencePath accepts as well as the {"object": ...} form.
  static nlohmann::json write(const Ref<SceneObject>& v) { return v ? nlohmann::json(v->path()) : nullptr; }
};

// A reference to a component: the object holding it, {"object": "World/Player"}; the
// component of the field's type on that object is taken.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr bool refersToObjects = true;
  static void read(const JsonNode& v, FieldContext& c, Ref<T>& out) {
    SceneObject* object = c.resolveObject(v);
    // Null content clears the reference, whereas an object without the wanted component is an
    // error.
    if (!object) {
      out = nullptr;
      return;
    }
    T* component = object->getComponent<T>();
    if (!component) v.fail("the object '" + object->path() + "' has no component of the field's type");
    out = component;
  }
  static nlohmann::json write(const Ref<T>& v) { return v ? nlohmann::json(v->object().path()) : nullptr; }
};

// An asset: {"asset": "assets/SOPlayer.json"} (or the path as a plain string), null for none.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void read(const JsonNode& v, FieldContext& c, T*& out) {
    Asset* asset = c.resolveAsset(v, typeid(T));
    // The static_cast below relies on this check; a null asset skips it and stays null.
    if (asset && !dynamic_cast<T*>(asset))
      v.fail("the asset '" + asset->path() + "' is not of the field's type");
    out = static_cast<T*>(asset);
  }
  static nlohmann::json write(const T* v) { return v ? nlohmann::json(v->path()) : nullptr; }
};

}  // namespace barn
