#pragma once

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// The title logo over a level entered from the menu: while the progress asset's `activeLogo`
// holds, the HUD's title covers the in-game bar until this object (the animal) first moves.
// Then the bar comes back; a level with `levelFind` also plays the title away and clears the
// flag, so later levels start with the bar.
class FaseChalTutorial : public Component {
 public:
  Ref<SceneObject> uiTutorial;
  Vector2 myPosition;
  Ref<Animator> animLogo;
  bool levelFind = false;
  Ref<SceneObject> logoHoofrun;

  static void reflect(TypeBuilder<FaseChalTutorial>& type);

  void onStart() override;
  void onUpdate() override;
};

}  // namespace barn
