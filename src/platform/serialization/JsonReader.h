#pragma once

// The one reader every content format goes through (scenes, templates, data assets, meshes,
// materials, animation clips and controllers, synthesised sounds): a JSON value that knows
// where it sits, with typed accessors that stop the load with a ContentError naming the file,
// the object and the field ("tracks[2].keys[0].time") and saying what was expected.

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/serialization/ContentError.h"

namespace barn {

// Parses a whole content file; malformed text fails with the line and column.
nlohmann::json parseJson(std::string_view text, std::string_view file);

// "#rrggbb" or "#rrggbbaa" (either case); nothing for anything else.
std::optional<Color> parseHexColor(std::string_view text);

// What a document's values are named after in messages. The views must outlive the nodes.
struct JsonOrigin {
  std::string_view file = {};       // as messages show it: "content/scenes/Menu.json"
  std::string_view object = {};     // scene and template files: the object's path
  std::string_view component = {};  // ...and the component whose fields are read
};

// Names for the values of an enumeration as content writes them.
template <class E>
using JsonNames = std::span<const std::pair<const char*, E>>;

// One value of a content document and its place in it. A node only views its value: the
// document must outlive it.
class JsonNode {
 public:
  JsonNode(const nlohmann::json& value, JsonOrigin origin, std::string path = {})
      : value_(&value), origin_(origin), path_(std::move(path)) {}

  const nlohmann::json& json() const { return *value_; }
  const JsonOrigin& origin() const { return origin_; }
  // The field path from the document's top, or from the object or component of the origin.
  const std::string& path() const { return path_; }
  ContentLocation location() const;
  [[noreturn]] void fail(const std::string& reason) const;
  // Fails with "expected <what>, found <the value>".
  [[noreturn]] void expected(std::string_view what) const;
  // The same value, named from another place (an object of a scene, one of its components).
  JsonNode relocated(JsonOrigin origin, std::string path = {}) const {
    return JsonNode(*value_, origin, std::move(path));
  }

  bool isNull() const { return value_->is_null(); }
  bool isBool() const { return value_->is_boolean(); }
  bool isNumber() const { return value_->is_number(); }
  bool isInteger() const { return value_->is_number_integer(); }
  bool isString() const { return value_->is_string(); }
  bool isArray() const { return value_->is_array(); }
  bool isObject() const { return value_->is_object(); }

  // --- Objects ---
  void expectObject() const;
  // Whether an object has the member (false for anything else).
  bool has(std::string_view key) const;
  // A member that must be there ("missing" otherwise).
  JsonNode member(std::string_view key) const;
  // A member that may be left out; null counts as present.
  std::optional<JsonNode> find(std::string_view key) const;
  // Fails at the first member not named in `allowed`; `hint` says what the object holds.
  void allowOnly(std::initializer_list<std::string_view> allowed, std::string_view hint = {}) const;
  // visit(const std::string& key, const JsonNode& value) for every member, in file order.
  template <class Visit>
  void forEachMember(Visit&& visit) const {
    expectObject();
    for (auto it = value_->begin(); it != value_->end(); ++it) visit(it.key(), child(it.value(), it.key()));
  }

  // --- Arrays ---
  void expectArray() const;
  void expectNonEmptyArray() const;
  // Elements of an array, members of an object.
  size_t size() const { return value_->size(); }
  JsonNode element(size_t index) const;
  // visit(size_t index, const JsonNode& element) for every element.
  template <class Visit>
  void forEachElement(Visit&& visit) const {
    expectArray();
    for (size_t i = 0; i < value_->size(); ++i) visit(i, element(i));
  }

  // --- Values ---
  // A finite number; with a range, one within it (both ends included).
  float number() const;
  float number(float min, float max) const;
  // A whole number within the range.
  long long integer(long long min, long long max) const;
  template <class I>
  I integer() const {
    return static_cast<I>(integer(std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
  }
  bool boolean() const;
  const std::string& string() const;
  const std::string& nonEmptyString() const;
  Vector2 vector2() const;  // [x, y]
  Vector3 vector3() const;  // [x, y, z]
  // "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1.
  Color color() const;
  // One of the names (a string).
  template <class E>
  E enumeration(JsonNames<E> names) const {
    if (value_->is_string())
      for (auto& [name, value] : names)
        if (value_->get_ref<const std::string&>() == name) return value;
    expected(namesList(names));
  }

  // --- Members that may be left out: the fallback when absent ---
  float numberOr(std::string_view key, float fallback) const;
  float numberOr(std::string_view key, float fallback, float min, float max) const;
  long long integerOr(std::string_view key, long long fallback, long long min, long long max) const;
  bool booleanOr(std::string_view key, bool fallback) const;
  std::string stringOr(std::string_view key, std::string fallback) const;
  Vector2 vector2Or(std::string_view key, Vector2 fallback) const;
  Vector3 vector3Or(std::string_view key, Vector3 fallback) const;
  Color colorOr(std::string_view key, Color fallback) const;

 private:
  JsonNode child(const nlohmann::json& value, std::string_view key) const;
  // The number at `index` of an array already known to be long enough.
  float numberAt(size_t index) const;
  template <class E>
  static std::string namesList(JsonNames<E> names) {
    std::string list = "one of";
    for (size_t i = 0; i < names.size(); ++i) list += std::string(i ? ", \"" : " \"") + names[i].first + "\"";
    return list;
  }

  const nlohmann::json* value_;
  JsonOrigin origin_;
  std::string path_;
};

// A value as messages quote it: its JSON, cut short when long.
std::string quoteJson(const nlohmann::json& value);

}  // namespace barn
