#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace barn {

// Something loaded from content once per run and shared by every scene: data assets, clips,
// meshes, images, object templates. The asset store owns it; scene code holds plain pointers
// or Refs, both valid for the whole run.
class Asset : public Tracked {
 public:
  ~Asset() override = default;

  // The content path it was loaded from, relative to the content folder ("assets/SOPlayer.json").
  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }
  // The name a designer sees: the file name without its folder and extension.
  std::string name() const;

 private:
  std::string path_;
};

}  // namespace barn
