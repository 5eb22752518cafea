#pragma once

#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// One panel of the comic: its animation events drive the next controller and move the comic on.
class HQAnim : public Component {
 public:
  Ref<Animator> nextAnim;

  static void reflect(TypeBuilder<HQAnim>& type);

  void NextAnimation(std::string NameAnim);
  void NextAnimQuadro();
};

}  // namespace barn
