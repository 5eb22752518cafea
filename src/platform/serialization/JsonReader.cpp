/*
 * Parses content text and reads typed values from it through nodes that carry their own path.
 * Accessors check the JSON type before they convert, and failures end in fail(), which throws a
 * ContentError with the node's location. Child and element nodes extend the path of the node they
 * come from, so an error deep in a document names its exact place. The accessors with a fallback
 * are built on find() and the strict accessors.
 */
#include "platform/serialization/JsonReader.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/serialization/JsonText.h"

namespace barn {

// Turns the parser's own error into a ContentError; only the file is known at this point.
nlohmann::json parseJson(std::string_view text, std::string_view file) {
  try {
    return parseJsonText(text);
  } catch (const JsonTextError& error) {
    throw ContentError(ContentLocation{std::string(file), {}, {}, {}},
                       std::string("malformed JSON: ") + error.what());
  }
}

namespace {

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  // Alpha starts at 255, so "#ff8000" gives 255, 128, 0 and full opacity.
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
    // The accepted lengths, 7 and 9, leave an even number of digits after '#', so i + 1 stays
    // inside the text.
    int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[b] = static_cast<uint8_t>(high * 16 + low);
  }
  return Color::fromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string quoteJson(const nlohmann::json& value) {
  std::string text = value.dump();
  // 57 characters and three dots keep the result at 60.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

ContentLocation JsonNode::location() const {
  // Copies the views into strings, so the error can outlive the names the origin points to.
  return {std::string(origin_.file), std::string(origin_.object), std::string(origin_.component), path_};
}

void JsonNode::fail(const std::string& reason) const {
  throw ContentError(location(), reason);
}

void JsonNode::expected(std::string_view what) const {
  fail(fmt::format("expected {}, found {}", what, quoteJson(*value_)));
}

// Under "tracks[2]" the key "time" gives "tracks[2].time"; at the top there is no leading dot.
JsonNode JsonNode::child(const nlohmann::json& value, std::string_view key) const {
  std::string path;
  path.reserve(path_.size() + key.size() + 1);
  path += path_;
  if (!path.empty()) path += '.';
  path += key;
  return JsonNode(value, origin_, std::move(path));
}

void JsonNode::expectObject() const {
  if (!value_->is_object()) expected("an object");
}

// Unlike find(), does not fail when the value is not an object.
bool JsonNode::has(std::string_view key) const {
  return value_->is_object() && value_->find(key) != value_->end();
}

JsonNode JsonNode::member(std::string_view key) const {
  std::optional<JsonNode> found = find(key);
  // There is no value to point at, so this node's own stands in. Only the path matters, as fail()
  // does not quote the value.
  if (!found) child(*value_, key).fail("missing");
  return *found;
}

std::optional<JsonNode> JsonNode::find(std::string_view key) const {
  expectObject();
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return child(*it, key);
}

// Reports the unknown member under its own path, which makes a misspelt name easy to find.
void JsonNode::allowOnly(std::initializer_list<std::string_view> allowed, std::string_view hint) const {
  expectObject();
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = false;
    for (std::string_view name : allowed) known = known || it.key() == name;
    if (!known)
      child(it.value(), it.key())
          .fail(hint.empty() ? std::string("unknown member") : fmt::format("unknown member ({})", hint));
  }
}

void JsonNode::expectArray() const {
  if (!value_->is_array()) expected("an array");
}

void JsonNode::expectNonEmptyArray() const {
  if (!value_->is_array() || value_->empty()) expected("a non-empty array");
}

// Checks only that this is an array; the caller must keep index below size().
JsonNode JsonNode::element(size_t index) const {
  expectArray();
  std::string path = path_;
  path += '[';
  path += std::to_string(index);
  path += ']';
  return JsonNode((*value_)[index], origin_, std::move(path));
}

float JsonNode::numberAt(size_t index) const {
  // Element nodes (and their paths) are made only to name a faulty element.
  const nlohmann::json& element = (*value_)[index];
  if (element.is_number()) {
    double value = element.get<double>();
    if (std::isfinite(value)) return static_cast<float>(value);
  }
  // Reached only for a faulty element. number() repeats the checks and throws with the element's
  // path, so good arrays cost no path strings.
  return this->element(index).number();
}

float JsonNode::number() const {
  if (!value_->is_number()) expected("a number");
  double value = value_->get<double>();
  if (!std::isfinite(value)) fail("the number is not finite");
  return static_cast<float>(value);
}

// A wrong type, a non-finite value and one out of range all give the same message, which states
// the range.
float JsonNode::number(float min, float max) const {
  if (value_->is_number()) {
    double value = value_->get<double>();
    if (std::isfinite(value) && value >= min && value <= max) return static_cast<float>(value);
  }
  expected(fmt::format("a number from {} to {}", min, max));
}

long long JsonNode::integer(long long min, long long max) const {
  // Goes by how the number is written: 3 passes, 3.0 does not.
  if (!value_->is_number_integer()) expected("a whole number");
  // Unsigned values above the signed range are out of every range asked for.
  bool fits = !value_->is_number_unsigned() ||
              value_->get<unsigned long long>() <=
                  static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // A large unsigned value wraps here: 18446744073709551615 reads as -1, which could lie within
  // the range. Hence fits is worked out beforehand and tested first.
  long long value = value_->get<long long>();
  if (!fits || value < min || value > max) expected(fmt::format("a whole number from {} to {}", min, max));
  return value;
}

bool JsonNode::boolean() const {
  if (!value_->is_boolean()) expected("true or false");
  return value_->get<bool>();
}

// The reference points into the document and is valid only as long as that value is.
const std::string& JsonNode::string() const {
  if (!value_->is_string()) expected("a string");
  return value_->get_ref<const std::string&>();
}

const std::string& JsonNode::nonEmptyString() const {
  if (!value_->is_string() || value_->get_ref<const std::string&>().empty()) expected("a non-empty string");
  return value_->get_ref<const std::string&>();
}

Vector2 JsonNode::vector2() const {
  // The size is settled here because numberAt() does not check its index.
  if (!value_->is_array() || value_->size() != 2) expected("[x, y]");
  return {numberAt(0), numberAt(1)};
}

Vector3 JsonNode::vector3() const {
  if (!value_->is_array() || value_->size() != 3) expected("[x, y, z]");
  return {numberAt(0), numberAt(1), numberAt(2)};
}

// Text that is not a hex colour falls through to the error at the end, like a wrong type or array
// size. A faulty array element is named by numberAt() instead. Three elements mean alpha 1.
Color JsonNode::color() const {
  if (value_->is_string()) {
    if (std::optional<Color> parsed = parseHexColor(value_->get_ref<const std::string&>())) return *parsed;
  } else if (value_->is_array() && (value_->size() == 3 || value_->size() == 4)) {
    return {numberAt(0), numberAt(1), numberAt(2), value_->size() == 4 ? numberAt(3) : 1.0f};
  }
  expected("a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]");
}

// The fallback covers only an absent member. One that is present but wrong, null included, still
// fails, and the other accessors with a fallback do the same.
float JsonNode::numberOr(std::string_view key, float fallback) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->number() : fallback;
}

float JsonNode::numberOr(std::string_view key, float fallback, float min, float max) const {
  std::optional<JsonNode> found = find(key);
  // The range applies to the member only; the fallback is returned unchecked.
  return found ? found->number(min, max) : fallback;
}

long long JsonNode::integerOr(std::string_view key, long long fallback, long long min, long long max) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->integer(min, max) : fallback;
}

bool JsonNode::booleanOr(std::string_view key, bool fallback) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->boolean() : fallback;
}

// Returns a copy, so the result does not depend on the document as that of string() does.
std::string JsonNode::stringOr(std::string_view key, std::string fallback) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->string() : fallback;
}

Vector2 JsonNode::vector2Or(std::string_view key, Vector2 fallback) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->vector2() : fallback;
}

Vector3 JsonNode::vector3Or(std::string_view key, Vector3 fallback) const {
  std::optional<JsonNode> found = find(key);
  return found ? found->vector3() : fallback;
}

Color JsonNode::colorOr(std::string_view key, Color fallback) const {
  std::optional<JsonNode> found = find(key);
  // Alpha left out of a colour does not come from the fallback: [1, 0, 0] has alpha 1 whatever the
  // fallback holds.
  return found ? found->color() : fallback;
}

}  // namespace barn
