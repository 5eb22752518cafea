/*
 * Checks the JSON that clip and controller readers take in and builds the field paths named in
 * their errors. Each check hands a mismatch to AnimationSource::fail, which throws, so code after
 * a check can rely on the value's type. Callers extend the path with member and element as they go
 * deeper.
 */
#include "platform/animation/AnimationJson.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"

namespace barn::animation_json {

// An empty `where` is the document root, so the result is "tracks", not ".tracks".
std::string member(const std::string& where, std::string_view name) {
  return where.empty() ? std::string(name) : where + "." + std::string(name);
}

std::string element(const std::string& where, size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

std::string describeJson(const nlohmann::json& value) {
  std::string text = value.dump();
  // 37 characters plus the three dots keep a shortened text at 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

void requireObject(const nlohmann::json& value, const std::string& where, const AnimationSource& source) {
  if (!value.is_object()) source.fail(where, "expected an object, found " + describeJson(value));
}

// Needs a value that passed requireObject, since key() throws on array elements.
void allowOnly(const nlohmann::json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed, const AnimationSource& source) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view name : allowed) known = known || it.key() == name;
    if (!known) source.fail(member(where, it.key()), "unknown member");
  }
}

// Integers pass too: 3 reads as 3.0f.
float readNumber(const nlohmann::json& value, const std::string& where, const AnimationSource& source) {
  if (!value.is_number()) source.fail(where, "expected a number, found " + describeJson(value));
  double number = value.get<double>();
  if (!std::isfinite(number)) source.fail(where, "the number is not finite");
  return static_cast<float>(number);
}

bool readBool(const nlohmann::json& value, const std::string& where, const AnimationSource& source) {
  if (!value.is_boolean()) source.fail(where, "expected true or false, found " + describeJson(value));
  return value.get<bool>();
}

std::string readString(const nlohmann::json& value, const std::string& where, const AnimationSource& source) {
  if (!value.is_string()) source.fail(where, "expected a string, found " + describeJson(value));
  return value.get<std::string>();
}

}  // namespace barn::animation_json

namespace barn {

AnimationSource::~AnimationSource() = default;

// Does not return; the readers convert right after their check without an else branch.
void AnimationSource::fail(const std::string& where, const std::string& message) const {
  raise(where, message);
  throw ContentError(path() + ": " + (where.empty() ? std::string("(file)") : where) + ": " + message);
}

}  // namespace barn
