#include "platform/content/ContentEngine.h"

#include <memory>
#include <mutex>

#include "platform/reflect/TypeRegistry.h"

namespace barn {

ContentLibrary& attachContent(Engine& engine, const std::filesystem::path& contentRoot,
                              const std::function<void(TypeRegistry&)>& registerTypes) {
  static std::once_flag registered;
  if (registerTypes) std::call_once(registered, [&] { registerTypes(TypeRegistry::global()); });

  if (ContentLibrary* existing = engine.system<ContentLibrary>()) {
    engine.setSceneSource(existing);
    return *existing;
  }
  AssetStore* store = engine.system<AssetStore>();
  std::unique_ptr<AssetStore> newStore;
  if (!store) {
    newStore = std::make_unique<AssetStore>(contentRoot);
    store = newStore.get();
  }
  // The build list is read before anything is added, so a bad one leaves the engine as it was.
  auto library = std::make_unique<ContentLibrary>(*store);
  ContentLibrary& ref = *library;
  if (newStore) engine.addSystem(typeid(AssetStore), std::move(newStore));
  engine.addSystem(typeid(ContentLibrary), std::move(library));
  engine.setSceneSource(&ref);
  return ref;
}

}  // namespace barn
