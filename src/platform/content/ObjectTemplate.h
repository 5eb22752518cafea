#pragma once

#include <memory>

#include "platform/content/Instantiate.h"  // copies of templates, for the code that makes them
#include "platform/content/ObjectDescription.h"
#include "platform/core/Asset.h"

namespace barn {

class AssetLoaders;
class AssetStore;
class Engine;
class TemplatePrototype;

// A scene-object tree kept in content ({"type": "ObjectTemplate", "object": {...}}), copied
// into running scenes with its component values (see Instantiate.h).
class ObjectTemplate : public Asset {
 public:
  explicit ObjectTemplate(ObjectDescription root);
  ~ObjectTemplate() override;
  const ObjectDescription& root() const { return root_; }
  // Objects in the tree, the root included.
  size_t objectCount() const;
  // The built form that copies resolving their assets through `store` are made from; built
  // on first use and kept. Throws ContentError when the template does not build.
  const TemplatePrototype& prototype(Engine& engine, AssetStore* store) const;

 private:
  ObjectDescription root_;
  mutable std::unique_ptr<TemplatePrototype> prototype_;
};

// Registers the "ObjectTemplate" JSON asset type (done by the asset store's loader list).
void registerTemplateLoader(AssetLoaders& loaders);

}  // namespace barn
