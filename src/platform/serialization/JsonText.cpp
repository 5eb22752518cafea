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
    throw JsonTextError(e.what());
  }
}

}  // namespace barn
