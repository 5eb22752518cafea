#pragma once

#include <string>
#include <variant>

#include "platform/core/Ref.h"

namespace barn {

class SceneObject;
class Asset;

// The one argument an animation event or a control hands to an operation: none, an int, a
// float, a string, a bool, a scene object or an asset.
using OpArg = std::variant<std::monostate, int, float, std::string, bool, Ref<SceneObject>, Asset*>;

enum class ArgKind { None, Int, Float, String, Bool, Object, Asset };

inline ArgKind argKindOf(const OpArg& arg) {
  return static_cast<ArgKind>(arg.index());
}
const char* argKindName(ArgKind kind);
std::string describe(const OpArg& arg);

}  // namespace barn
