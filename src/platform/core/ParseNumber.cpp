#include "platform/core/ParseNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace barn {

namespace {

// strtod rather than from_chars, which not every standard library the game builds with has for
// floating point; only plain decimal notation is let through to it.
bool parseDecimal(std::string_view text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.-+eE") != std::string_view::npos) return false;
  if (text.front() == '+') return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace

bool parseNumber(std::string_view text, double& value) {
  return parseDecimal(text, value);
}

bool parseNumber(std::string_view text, float& value) {
  double read = 0;
  if (!parseDecimal(text, read) || std::fabs(read) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  value = static_cast<float>(read);
  return true;
}

}  // namespace barn
