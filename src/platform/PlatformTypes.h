#pragma once

namespace barn {
class TypeRegistry;

// Registers the engine's own component and asset types (physics, animation, rendering, UI,
// audio). Each module adds its registration call in PlatformTypes.cpp.
void registerPlatformTypes(TypeRegistry& registry);
}  // namespace barn
