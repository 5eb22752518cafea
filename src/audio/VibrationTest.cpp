/*
 * Keeps two vibration lengths that buttons raise and lower, and rewrites both labels after each
 * change. Adding is limited only at the top and subtracting only at the bottom, so the amounts are
 * expected to be positive.
 */
#include "audio/VibrationTest.h"

#include <algorithm>
#include <string>

#include "platform/ui/Graphic.h"

namespace barn {

void VibrationTest::reflect(TypeBuilder<VibrationTest>& type) {
  type.field("walkingMsText", &VibrationTest::walkingMsText)
      .field("fenceDoorMsText", &VibrationTest::fenceDoorMsText)
      .field("walkingMilisseconds", &VibrationTest::walkingMilisseconds)
      .field("fenceDoorMilisseconds", &VibrationTest::fenceDoorMilisseconds)
      .operation("AddToWalkingMiliseconds", &VibrationTest::AddToWalkingMiliseconds)
      .operation("AddToFenceDoorMiliseconds", &VibrationTest::AddToFenceDoorMiliseconds)
      .operation("SubtractToWalkingMiliseconds", &VibrationTest::SubtractToWalkingMiliseconds)
      .operation("SubtractToFenceDoorMiliseconds", &VibrationTest::SubtractToFenceDoorMiliseconds);
}

void VibrationTest::onCreate() {
  claimInstance(instance, this);
}

// Starts from fixed lengths, replacing whatever the registered fields held before.
void VibrationTest::onStart() {
  walkingMilisseconds = 30;
  fenceDoorMilisseconds = 60;
  showLengths();
}

void VibrationTest::AddToWalkingMiliseconds(int32_t amount) {
  // The sum is made in 64 bits and then limited: 995 plus 10 gives 1000.
  walkingMilisseconds = std::min(walkingMilisseconds + amount, kLongest);
  showLengths();
}

void VibrationTest::AddToFenceDoorMiliseconds(int32_t amount) {
  fenceDoorMilisseconds = std::min(fenceDoorMilisseconds + amount, kLongest);
  showLengths();
}

void VibrationTest::SubtractToWalkingMiliseconds(int32_t amount) {
  // Limited at the bottom: 15 minus 10 gives 10, not 5.
  walkingMilisseconds = std::max(walkingMilisseconds - amount, kShortest);
  showLengths();
}

void VibrationTest::SubtractToFenceDoorMiliseconds(int32_t amount) {
  fenceDoorMilisseconds = std::max(fenceDoorMilisseconds - amount, kShortest);
  showLengths();
}

void VibrationTest::showLengths() {
  // A label that is not set is skipped; the length itself still changes.
  if (Text* label = walkingMsText.get()) label->SetText(std::to_string(walkingMilisseconds));
  if (Text* label = fenceDoorMsText.get()) label->SetText(std::to_string(fenceDoorMilisseconds));
}

}  // namespace barn
