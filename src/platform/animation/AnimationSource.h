#pragma once

#include <string>

namespace barn {

class Asset;
class AssetLoadContext;

// Where an animation clip or controller is read from: its content path and how the assets it
// names are loaded. The asset store's loaders use StoreAnimationSource; tools and tests may
// read content without a store.
class AnimationSource {
 public:
  virtual ~AnimationSource();
  virtual const std::string& path() const = 0;
  // Loads (once) the asset at a content path; throws ContentError when it cannot.
  virtual Asset& loadAsset(const std::string& path) = 0;
};

// Reads through the asset store's load context.
class StoreAnimationSource : public AnimationSource {
 public:
  explicit StoreAnimationSource(AssetLoadContext& context) : context_(context) {}
  const std::string& path() const override;
  Asset& loadAsset(const std::string& path) override;

 private:
  AssetLoadContext& context_;
};

}  // namespace barn
