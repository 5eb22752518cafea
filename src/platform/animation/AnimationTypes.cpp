/*
 * Makes the Animator component known to the given registry, then adds the global content readers.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

void registerAnimationTypes(TypeRegistry& registry) {
  registry.addComponent<Animator>("Animator");
  registerAnimationLoaders();
}

}  // namespace barn
