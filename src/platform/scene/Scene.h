#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneObject.h"

namespace barn {

class Engine;

// One loaded scene: its name, build index and root objects. A scene is "live" once the
// engine has made it current; only then do its components receive hooks.
class Scene : public Tracked {
 public:
  Scene(SceneHost& host, std::string name, int buildIndex = -1);
  ~Scene() override;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  SceneHost& host() const { return host_; }
  // The engine running the scene (defined with the engine, which is the only host).
  Engine& engine() const;
  bool live() const { return live_; }

  // A new root, active unless asked otherwise.
  SceneObject& createObject(const std::string& name, bool active = true);
  size_t rootCount() const { return roots_.size(); }
  SceneObject* root(size_t index) const { return index < roots_.size() ? roots_[index].get() : nullptr; }
  const ObjectList& roots() const { return roots_; }
  // An object by path from the roots ("World/Player"), active or not.
  SceneObject* findPath(std::string_view path) const;
  // Number of live objects, children included.
  size_t objectCount() const;

 private:
  friend class SceneObject;
  friend class Engine;

  // Makes the scene current: runs creation hooks for its active objects, depth first.
  void goLive();
  // Destroys every object; their Refs read empty afterwards.
  void unload();

  SceneHost& host_;
  std::string name_;
  int buildIndex_;
  bool live_ = false;
  ObjectList roots_;
};

}  // namespace barn
