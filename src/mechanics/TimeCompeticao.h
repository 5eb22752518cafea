#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

class Text;

// The time-competition clock: minutes and seconds in one label, the deaths by hazards in the
// other, running on across every level played after it was made (its object is kept across
// scene loads). It starts 3 s after it is made.
class TimeCompeticao : public Component {
 public:
  static inline Ref<TimeCompeticao> instance;

  bool activeTime = false;
  float seconds = 0;
  float minute = 0;
  int32_t death = 0;
  Ref<Text> txTime;
  Ref<Text> txDeath;

  static constexpr float kStartDelay = 3;
  // Seconds wrap into the next minute once they pass this.
  static constexpr float kLastSecond = 59.0f;

  static void reflect(TypeBuilder<TimeCompeticao>& type);

  // "03:07": whole minutes with a leading zero up to 9, seconds rounded, two digits at least.
  static std::string ClockText(float minute, float seconds);
  static std::string DeathText(int32_t death);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  void ActiveTime(bool active);
  void DeathPlusPlus();

 private:
  Sequence ActiveTimeIEnum();
  void WriteTime();
  void WriteDeath();

  bool duplicate_ = false;
};

}  // namespace barn
