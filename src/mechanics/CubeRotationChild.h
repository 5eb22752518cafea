#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class CubeRotations;

// A side sensor of a rotating cube (a trigger volume two levels below it): hides `childs` when
// the animal's body enters it.
class CubeRotationChild : public Component {
 public:
  Ref<SceneObject> childs;
  Ref<CubeRotations> cubeRoationParent;

  static void reflect(TypeBuilder<CubeRotationChild>& type);

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace barn
