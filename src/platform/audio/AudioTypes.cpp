/*
 * Hooks audio into the engine: one call adds the component type to the given registry and the clip
 * loaders to the process-wide loader table, which asset loads consult by type name or by file
 * extension.
 */
#include "platform/audio/AudioTypes.h"

#include <stdexcept>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/content/AssetStore.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerAudioLoaders(AssetLoaders& loaders) {
  loaders.addJsonLoader("SynthClip", [](const JsonNode& json, AssetLoadContext&) {
    return std::unique_ptr<Asset>(makeSynthClip(json));
  });
  loaders.addFileLoader(".wav", [](const std::vector<uint8_t>& bytes, AssetLoadContext& context) {
    try {
      return std::unique_ptr<Asset>(makeWavClip(bytes));
    } catch (const std::runtime_error& error) {
      // fail throws, so no return value is needed after it.
      context.fail(error.what());
    }
  });
}

void registerAudioTypes(TypeRegistry& registry) {
  registry.addComponent<AudioSource>("AudioSource");
  registerAudioLoaders(AssetLoaders::global());
}

}  // namespace barn
