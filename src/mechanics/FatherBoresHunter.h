#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class BoresHunter;

// The level's hunter controller: hands every point of the animal's trail to all hunters and
// wakes them (a howl, then after a delay they start) at the animal's first wall stop.
class FatherBoresHunter : public Component {
 public:
  static inline Ref<FatherBoresHunter> instance;

  std::vector<Ref<BoresHunter>> boresHunter;
  float timeActiveBoris = 1;
  Vector3 nextPosBores;

  static void reflect(TypeBuilder<FatherBoresHunter>& type);

  void onStart() override;

  void AddPosBoresList(Vector3 nextPos);
  void AddNextPosInBores();
  void ActiveAllBoris();

 private:
  Sequence ActiveAllBorisEnum();
};

}  // namespace barn
