#include "platform/serialization/JsonText.h"

#include <string>

namespace barn {

nlohmann::json parseJsonText(std::string_view text, int maxDepth) {
  auto limitDepth = [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth)
      throw JsonTextError("arrays and objects nest deeper than " + std::to_string(maxDepth) + " levels");
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
  } catch (const nlohmann::json::exception& e) {
    // nlohmann's messages start with "[json.exception.parse_error.101] "; the rest names the
    // line and column. A number too large for a double ("1e400") arrives here as well.
    std::string message = e.what();
    if (size_t bracket = message.find("] ");
        message.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
      message = message.substr(bracket + 2);
    throw JsonTextError(message);
  }
}

}  // namespace barn
