#pragma once

// Helpers of the level tool's alien devices that the scene checks share.

#include <string>
#include <string_view>

namespace barn::levels {

// "a cannon", "an alien": a device's name as a problem line writes it.
std::string withArticle(std::string_view name);

}  // namespace barn::levels
