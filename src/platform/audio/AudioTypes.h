#pragma once

namespace barn {

class TypeRegistry;
class AssetLoaders;

// Registers AudioSource and the clip loaders ("SynthClip" JSON descriptions and .wav files).
void registerAudioTypes(TypeRegistry& registry);
void registerAudioLoaders(AssetLoaders& loaders);

}  // namespace barn
