#pragma once

#include <string>
#include <vector>

#include "platform/content/ObjectDescription.h"

namespace barn {

class AssetStore;
class Component;
class ObjectTemplate;
class Scene;
class SceneObject;

// Builds scene objects from parsed content in two passes: first the whole tree with its
// components, then every field value, so that a reference may name an object built later.
// References in a template's own values are paths from that template copy's root; the
// others are paths from the scene's roots.
class ObjectBuilder {
 public:
  // `store` may be null when no content is attached (then asset references fail clearly).
  ObjectBuilder(AssetStore* store, Scene& scene) : store_(store), scene_(scene) {}

  // Builds `description`, read from `file`, under `parent` (nullptr: a root of the scene). The
  // scene must not be live yet: no hook runs while the build and its field values are made.
  SceneObject& build(const ObjectDescription& description, SceneObject* parent, const std::string& file);
  // Builds a template's tree; its values resolve against the new copy's root.
  SceneObject& buildTemplate(const ObjectTemplate& source, SceneObject* parent);

  // A field value recorded by the build, read by setFields.
  struct Pending {
    Component* component;
    const FieldValueDescription* value;
    const std::string* file;
    const std::string* where;
    SceneObject* scopeRoot;  // nullptr: the scene
  };

  // Reads every recorded field value into its component. Throws ContentError.
  void setFields();
  // Hands over the values recorded so far (setFields then reads only those added again).
  std::vector<Pending> takePending() { return std::move(pending_); }
  void addPending(const Pending& value) { pending_.push_back(value); }

 private:
  SceneObject& buildNode(const ObjectDescription& description, SceneObject* parent, const std::string& file,
                         SceneObject* scopeRoot, bool opensScope);
  std::string shownPath(const std::string& file) const;
  [[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& message) const;

  AssetStore* store_;
  Scene& scene_;
  std::vector<Pending> pending_;
};

}  // namespace barn
