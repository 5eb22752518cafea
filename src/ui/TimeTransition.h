#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Light;
class TimeTransistorSO;

// The scene light's time of day: morning in sub-stage A, afternoon in B, night in C.
class TimeTransition : public Component {
 public:
  bool realTime = false;  // apply every frame, not only once
  Ref<Light> myLight;
  TimeTransistorSO* myTimeTransistion = nullptr;
  TimeTransistorSO* morning = nullptr;
  TimeTransistorSO* timeAfternoon = nullptr;
  TimeTransistorSO* night = nullptr;

  static void reflect(TypeBuilder<TimeTransition>& type);

  void onStart() override;
  void onUpdate() override;

 private:
  void ChooseAndApply();
};

}  // namespace barn
