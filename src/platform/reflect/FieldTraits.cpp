/*
 * Turns JSON values into floats and colours, and stops with an error on a value of the wrong
 * shape. A colour is either hex text, decoded through hexDigit, or an array whose elements go
 * through readFloat. In both forms `out` is assigned only after the whole value has been read, so
 * a failure leaves the old colour in place.
 */
#include "platform/reflect/FieldTraits.h"

#include <cmath>

namespace barn::field_detail {

void wrongType(FieldContext& context, const char* expected, const nlohmann::json& value) {
  std::string shown = value.dump();
  // 57 characters plus the three dots keep the shown value within 60.
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  context.fail(std::string("expected ") + expected + ", found " + shown);
  throw ContentError("expected " + std::string(expected));  // fail() never returns
}

float readFloat(const nlohmann::json& value, FieldContext& context) {
  if (!value.is_number()) wrongType(context, "a number", value);
  double d = value.get<double>();
  if (!std::isfinite(d)) context.fail("the number is not finite");
  return static_cast<float>(d);
}

}  // namespace barn::field_detail

namespace barn {

namespace {
int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

void FieldTraits<Color>::read(const nlohmann::json& v, FieldContext& c, Color& out) {
  if (v.is_string()) {
    std::string text = v.get<std::string>();
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
      // Alpha starts at 255, so the six-digit form is opaque.
      uint8_t bytes[4] = {0, 0, 0, 255};
      bool ok = true;
      // Each step reads two digits after the '#': "#ff8000" has i = 0, 2, 4 and gives 255, 128, 0,
      // while the nine-character form takes one more step to fill bytes[3].
      for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          ok = false;
        else
          bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      if (ok) {
        out = Color::fromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return;
      }
    }
    field_detail::wrongType(c, "a colour \"#rrggbb\" or [r, g, b, a]", v);
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    field_detail::wrongType(c, "a colour [r, g, b, a]", v);
  out = {field_detail::readFloat(v[0], c), field_detail::readFloat(v[1], c), field_detail::readFloat(v[2], c),
         v.size() == 4 ? field_detail::readFloat(v[3], c) : 1.0f};
}

}  // namespace barn
