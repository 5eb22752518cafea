/*
 * Holds a parsed object tree as an asset and lends out one built prototype of it for making
 * copies. The JSON loader only parses the tree; prototype() builds it when a copy is first wanted.
 */
#include "platform/content/ObjectTemplate.h"

#include "platform/content/AssetStore.h"
#include "platform/content/TemplatePrototype.h"

namespace barn {

ObjectTemplate::ObjectTemplate(ObjectDescription root) : root_(std::move(root)) {}

ObjectTemplate::~ObjectTemplate() = default;

size_t ObjectTemplate::objectCount() const {
  return countObjects(root_);
}

const TemplatePrototype& ObjectTemplate::prototype(Engine& engine, AssetStore* store) const {
  const uint64_t serial = store ? store->serial() : 0;
  // A store with another serial forces a rebuild, which ends references returned earlier. If the
  // build throws, the previous prototype stays.
  if (!prototype_ || prototype_->storeSerial() != serial)
    prototype_ = std::make_unique<TemplatePrototype>(*this, engine, store);
  return *prototype_;
}

void registerTemplateLoader(AssetLoaders& loaders) {
  loaders.addJsonLoader("ObjectTemplate", [](const JsonNode& document, AssetLoadContext& context) {
    document.allowOnly({"type", "object"}, "a template has \"type\" and \"object\"");
    ObjectDescription root = parseObjectDescription(document.member("object"), context.store());
    return std::unique_ptr<Asset>(std::make_unique<ObjectTemplate>(std::move(root)));
  });
}

}  // namespace barn
