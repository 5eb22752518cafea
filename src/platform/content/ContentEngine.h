#pragma once

#include <filesystem>
#include <functional>

#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"

namespace barn {

class TypeRegistry;

// Sets an engine up to play content from `contentRoot`: registers the component and asset
// types (the first time only), adds the asset store and the scene library as systems and
// makes the library the engine's scene source. When the engine already has an asset store,
// that store is used (and `contentRoot` is ignored). Throws ContentError when the build list is
// missing or malformed (the engine is then left without content).
ContentLibrary& attachContent(Engine& engine, const std::filesystem::path& contentRoot,
                              const std::function<void(TypeRegistry&)>& registerTypes);

}  // namespace barn
