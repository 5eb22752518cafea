#include "mechanics/TimeCompeticao.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace barn {

void TimeCompeticao::reflect(TypeBuilder<TimeCompeticao>& type) {
  type.field("activeTime", &TimeCompeticao::activeTime)
      .field("seconds", &TimeCompeticao::seconds)
      .field("minute", &TimeCompeticao::minute)
      .field("death", &TimeCompeticao::death)
      .field("txTime", &TimeCompeticao::txTime)
      .field("txDeath", &TimeCompeticao::txDeath)
      .operation("ActiveTime", &TimeCompeticao::ActiveTime)
      .operation("DeathPlusPlus", &TimeCompeticao::DeathPlusPlus);
}

std::string TimeCompeticao::ClockText(float minute, float seconds) {
  const long wholeSeconds = std::lround(seconds);
  if (minute <= 9) return fmt::format("0{:.0f}:{:02d}", minute, wholeSeconds);
  return fmt::format("{:.0f}:{:02d}", minute, wholeSeconds);
}

std::string TimeCompeticao::DeathText(int32_t death) {
  return "Death: " + std::to_string(death);
}

void TimeCompeticao::onCreate() {
  if (!claimInstance(instance, this)) {
    duplicate_ = true;
    return;
  }
  startSequence(ActiveTimeIEnum());
  WriteDeath();
  WriteTime();
}

// Keeping and removing wait for the first frame: the scene that made the clock is still
// creating its other objects while creation hooks run, and its object lists must not change
// under it.
void TimeCompeticao::onStart() {
  if (duplicate_) {
    // A scene visited again would stack a second clock over the running one: only the first
    // stays, the newcomer goes with its labels before it is ever drawn.
    object().destroy();
    return;
  }
  if (object().parent()) object().setParent(nullptr);
  engine().keepAcrossLoads(object());
}

Sequence TimeCompeticao::ActiveTimeIEnum() {
  co_await wait(kStartDelay);
  activeTime = true;
}

void TimeCompeticao::onUpdate() {
  if (!activeTime) return;
  // One fixed step per rendered frame, whatever the frame's length: the competition's clock
  // counts frames, as it always has.
  seconds += engine().time().fixedDeltaTime;
  if (seconds > kLastSecond) {
    minute += 1;
    seconds = 0;
  }
  WriteTime();
}

void TimeCompeticao::ActiveTime(bool active) {
  activeTime = active;
}

void TimeCompeticao::DeathPlusPlus() {
  death += 1;
  WriteDeath();
}

void TimeCompeticao::WriteTime() {
  if (Text* label = txTime.get()) label->text = ClockText(minute, seconds);
}

void TimeCompeticao::WriteDeath() {
  if (Text* label = txDeath.get()) label->text = DeathText(death);
}

}  // namespace barn
