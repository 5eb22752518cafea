#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

// Show and hide hooks for animation events and controls: `ActiveGO` shows one object,
// `EnabledGO` hides another.
class ActiveGameObject : public Component {
 public:
  Ref<SceneObject> active;
  Ref<SceneObject> enabled;

  static void reflect(TypeBuilder<ActiveGameObject>& type);

  void ActiveGO();
  void EnabledGO();
};

}  // namespace barn
