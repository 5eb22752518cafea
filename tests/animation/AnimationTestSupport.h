/*
 * Lets tests read clips and controllers from JSON held in memory, with a map taking the place of
 * files.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationSource.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Asset.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn::testing_support {

// Reads animation content without an asset store: assets named by clips come from a map.
class TestAnimationSource : public AnimationSource {
 public:
  explicit TestAnimationSource(std::string path = "animation/test.json") : path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  // The map keeps ownership, so the returned reference is valid only while the entry stays in it.
  // An unknown path throws, so the result never has to be tested for null.
  Asset& loadAsset(const std::string& path) override {
    auto it = assets.find(path);
    if (it == assets.end()) throw ContentError(path + ": no such file");
    return *it->second;
  }
  std::map<std::string, std::unique_ptr<Asset>> assets;

 private:
  std::string path_;
};

// The source starts with no assets, so a clip that names one throws here. Such clips need a
// TestAnimationSource filled by the caller.
inline std::unique_ptr<AnimationClip> clipFrom(const nlohmann::json& json) {
  TestAnimationSource source;
  return AnimationClip::fromJson(json, source);
}

inline std::unique_ptr<AnimatorController> controllerFrom(const nlohmann::json& json,
                                                          TestAnimationSource& source) {
  return AnimatorController::fromJson(json, source);
}

}  // namespace barn::testing_support
