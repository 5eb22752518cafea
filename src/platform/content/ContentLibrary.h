#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/AssetStore.h"
#include "platform/runtime/Engine.h"

namespace barn {

// The scenes of the content folder. The build list is content/build.json:
//   {"scenes": ["Logo", "Menu", "FasesOficiais - 1A", ...],
//    "paths": {"Logo": "scenes/intro/Logo.json"}}
// A scene not named under "paths" lives in scenes/<name>.json. A scene file is
//   {"objects": [ ...objects and template uses... ]}
// in the object format of content/README.md.
class ContentLibrary : public SceneSource, public EngineSystem {
 public:
  // Reads the build list; throws ContentError when it is missing or malformed.
  explicit ContentLibrary(AssetStore& store, const std::string& buildListPath = "build.json");

  const std::vector<std::string>& buildList() const override { return scenes_; }
  // The content path of a scene's file (the scene need not be in the build list).
  std::string scenePath(const std::string& name) const;
  std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) override;
  // Builds a scene from a given scene file.
  std::unique_ptr<Scene> buildSceneFile(Engine& engine, const std::string& name, const std::string& path,
                                        int buildIndex = -1);

  AssetStore& store() const { return store_; }

 private:
  AssetStore& store_;
  std::vector<std::string> scenes_;
  std::map<std::string, std::string> paths_;
};

}  // namespace barn
