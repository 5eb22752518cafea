#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace barn {

class Text;

// A tester's screen for tuning two vibration lengths: buttons step them up and down within
// 10 to 1000 ms and the labels show them. The game's own vibrations do not read these values.
class VibrationTest : public Component {
 public:
  static inline Ref<VibrationTest> instance;

  Ref<Text> walkingMsText;
  Ref<Text> fenceDoorMsText;
  int64_t walkingMilisseconds = 0;
  int64_t fenceDoorMilisseconds = 0;

  static constexpr int64_t kShortest = 10;
  static constexpr int64_t kLongest = 1000;

  static void reflect(TypeBuilder<VibrationTest>& type);

  void onCreate() override;
  void onStart() override;

  void AddToWalkingMiliseconds(int32_t amount);
  void AddToFenceDoorMiliseconds(int32_t amount);
  void SubtractToWalkingMiliseconds(int32_t amount);
  void SubtractToFenceDoorMiliseconds(int32_t amount);

 private:
  void showLengths();
};

}  // namespace barn
