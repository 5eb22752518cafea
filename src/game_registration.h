#pragma once

namespace barn {
class TypeRegistry;

// Registers every component and data-asset type: the engine's and the game's. Safe to call
// more than once.
void registerAllTypes(TypeRegistry& registry);
}  // namespace barn
