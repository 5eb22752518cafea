#pragma once

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace barn {

// A lighting preset (morning, afternoon, night) for the scene light.
class TimeTransistorSO : public Asset {
 public:
  Vector3 rotation;  // local rotation, degrees
  float intecity = 1;
  Color color;
  float strength = 1;  // shadow strength

  static void reflect(TypeBuilder<TimeTransistorSO>& type) {
    type.field("rotation", &TimeTransistorSO::rotation)
        .field("intecity", &TimeTransistorSO::intecity)
        .field("color", &TimeTransistorSO::color)
        .field("strength", &TimeTransistorSO::strength);
  }
};

}  // namespace barn
