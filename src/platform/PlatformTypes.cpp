/*
 * Fills one type registry by handing it to each platform module's own registration function in
 * turn: audio, animation, interface, physics, then rendering.
 */
#include "platform/PlatformTypes.h"

#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiSystem.h"

namespace barn {

void registerPlatformTypes(TypeRegistry& registry) {
  (void)registry;
  registerAudioTypes(registry);
  registerAnimationTypes(registry);
  registerUiTypes(registry);
  registerPhysicsTypes(registry);
  registerRenderTypes(registry);
}

}  // namespace barn
