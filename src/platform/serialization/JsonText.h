#pragma once

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace barn {

// Files from outside (saves, preferences) are parsed with a limit on how deeply arrays and
// objects nest: a file of tens of thousands of "[" would otherwise be taken in whole and later
// printed or copied by recursion until the stack runs out.
inline constexpr int kMaxJsonDepth = 128;

class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses `text` as one JSON value; throws JsonTextError (with the parser's reason, or the depth
// reached) when it is not valid JSON or nests deeper than `maxDepth`.
nlohmann::json parseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace barn
