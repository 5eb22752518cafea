#pragma once

#include <charconv>
#include <concepts>
#include <string_view>

namespace barn {

// Reads the whole of `text` as a number, nothing before or after it: whole numbers in decimal
// digits with an optional '-', fractions in plain decimal notation ("0.5", "-2", "1e-3"; no
// leading '+', no spaces, no hexadecimal, no "inf" or "nan"). False, with `value` unchanged, for
// anything else or a number out of the type's range.
template <std::integral T>
bool parseNumber(std::string_view text, T& value) {
  T read{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, read);
  if (error != std::errc() || stop != end) return false;
  value = read;
  return true;
}
bool parseNumber(std::string_view text, float& value);
bool parseNumber(std::string_view text, double& value);

}  // namespace barn
