#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/content/ObjectBuilder.h"

namespace barn {

class AssetStore;
class Component;
class Engine;
struct FieldInfo;
class TypeInfo;
class ObjectTemplate;
class Scene;
class SceneObject;

// A template built once into a scene of its own that never goes live, so that copies need
// not read the content again: each copy takes the values the content set straight from the
// built components. Values that name objects are read again for every copy, against the
// copy's own objects, exactly as a build from content would.
class TemplatePrototype {
 public:
  // Builds `source`; asset references resolve through `store` (may be null). Throws
  // ContentError as a copy from content would.
  TemplatePrototype(const ObjectTemplate& source, Engine& engine, AssetStore* store);
  ~TemplatePrototype();
  TemplatePrototype(const TemplatePrototype&) = delete;
  TemplatePrototype& operator=(const TemplatePrototype&) = delete;

  // The store the values were resolved through, by its serial (0: none).
  uint64_t storeSerial() const { return storeSerial_; }
  // The content's active value for the copy's root.
  bool rootActive() const;

  // Builds a copy under `parent` (nullptr: a root of `scene`). The copy starts inactive with
  // every value in place; the caller activates it. Throws ContentError (and leaves nothing
  // behind) when a value naming an object does not fit.
  SceneObject& copy(Scene& scene, SceneObject* parent, AssetStore* store) const;

 private:
  struct Node {
    const SceneObject* source;
    int parent;                   // index into nodes_, -1 for the root
    size_t firstPart, partCount;  // its components in parts_
    bool ownTag;                  // a tag other than a new object's
  };
  struct Part {
    const Component* source;
    int node;
    const TypeInfo* type;
    std::vector<const FieldInfo*> copied;  // content-set values taken from the source
  };
  // A value naming objects, read from content for every copy.
  struct ObjectValue {
    int part;
    ObjectBuilder::Pending value;  // its component and scope are the prototype's
    int scopeNode;                 // the node whose copy the value's paths start from
  };

  void record(const SceneObject& object, int parent);

  std::unique_ptr<Scene> scene_;
  uint64_t storeSerial_ = 0;
  std::vector<Node> nodes_;
  std::vector<Part> parts_;
  std::vector<ObjectValue> objectValues_;
  // What one copy has made so far, by node and by part.
  mutable std::vector<SceneObject*> madeScratch_;
  mutable std::vector<Component*> componentScratch_;
};

}  // namespace barn
