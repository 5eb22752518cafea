#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class BlockCount;

// One side sensor of a counting gate: the animal entering it tries to open the gate from this
// side. The sensor named "Portão B" is side B.
class BlockCountChild : public Component {
 public:
  bool blockA = false;  // true on side B, as the gate's animations name it
  Ref<BlockCount> myParentBlock;

  static void reflect(TypeBuilder<BlockCountChild>& type);

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace barn
