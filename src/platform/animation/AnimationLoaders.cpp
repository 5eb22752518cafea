// The asset store's side of animation content: kept apart from the readers themselves so that
// code reading clips without a store does not need the store.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSource.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/AnimatorController.h"
#include "platform/content/AssetStore.h"

namespace barn {

const std::string& StoreAnimationSource::path() const {
  return context_.path();
}

Asset& StoreAnimationSource::loadAsset(const std::string& path) {
  return context_.store().load(path);
}

std::unique_ptr<AnimationClip> AnimationClip::fromJson(const JsonNode& json, AssetLoadContext& context) {
  StoreAnimationSource source(context);
  return fromJson(json, source);
}

std::unique_ptr<AnimatorController> AnimatorController::fromJson(const JsonNode& json,
                                                                 AssetLoadContext& context) {
  StoreAnimationSource source(context);
  return fromJson(json, source);
}

void registerAnimationLoaders() {
  AssetLoaders& loaders = AssetLoaders::global();
  loaders.addJsonLoader("AnimationClip", [](const JsonNode& json, AssetLoadContext& context) {
    return std::unique_ptr<Asset>(AnimationClip::fromJson(json, context));
  });
  loaders.addJsonLoader("AnimatorController", [](const JsonNode& json, AssetLoadContext& context) {
    return std::unique_ptr<Asset>(AnimatorController::fromJson(json, context));
  });
}

}  // namespace barn
