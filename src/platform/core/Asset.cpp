/*
 * Derives an asset's name from its path: "assets/SOPlayer.json" gives "SOPlayer", while ".json"
 * keeps its leading dot.
 */
#include "platform/core/Asset.h"

namespace barn {

std::string Asset::name() const {
  size_t slash = path_.find_last_of('/');
  std::string file = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace barn
