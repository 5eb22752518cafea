#pragma once

namespace barn {

class TypeRegistry;

// Registers the Animator component ("Animator": fields controller, speed; operations Play,
// PlayFromStart) and, through registerAnimationLoaders, the content readers.
void registerAnimationTypes(TypeRegistry& registry);

// Registers the asset store's readers for JSON assets of "type" "AnimationClip" and
// "AnimatorController" with AssetLoaders::global().
void registerAnimationLoaders();

}  // namespace barn
