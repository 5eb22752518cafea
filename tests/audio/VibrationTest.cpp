/*
 * Checks that vibration requests reach the device's rumble callback with their length unchanged,
 * and that they are harmless in an engine without a device. It also drives the tuning screen,
 * whose add and subtract methods change a length, clamp it and rewrite its label.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/Vibration.h"
#include "audio/VibrationTest.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"

namespace barn {
namespace {

TEST(Vibration, ReachesTheDeviceEvenForZero) {
  Log::global().setEcho(false);
  Engine engine;
  Device& device = engine.addSystem<Device>(engine);
  std::vector<int64_t> rumbled;
  device.setRumble([&](int64_t ms) { rumbled.push_back(ms); });
  Vibration::Vibrate(engine, 0);
  Vibration::Vibrate(engine, 60);
  EXPECT_EQ(rumbled, (std::vector<int64_t>{0, 60}));
}

TEST(Vibration, WithoutADeviceDoesNothing) {
  Engine engine;
  Vibration::Vibrate(engine, 30);
}

// The tester's screen steps its two lengths within 10 to 1000 ms and shows them.
TEST(VibrationTuningScreen, StepsWithinTheLimitsAndShowsTheLengths) {
  Engine engine;
  auto scene = std::make_unique<Scene>(engine, "Vibration");
  Text& walkingLabel = scene->createObject("Walking").addComponent<Text>();
  Text& fenceLabel = scene->createObject("Fence").addComponent<Text>();
  SceneObject& screen = scene->createObject("Screen");
  // Kept inactive until both label pointers are set, so the component does not become active
  // without them.
  screen.setActive(false);
  VibrationTest& tuning = screen.addComponent<VibrationTest>();
  tuning.walkingMsText = &walkingLabel;
  tuning.fenceDoorMsText = &fenceLabel;
  screen.setActive(true);
  engine.setActiveScene(std::move(scene));
  engine.frame(1.0f / 60);
  EXPECT_EQ(VibrationTest::instance.get(), &tuning);
  EXPECT_EQ(walkingLabel.text, "30");
  EXPECT_EQ(fenceLabel.text, "60");

  // 30 - 25 would be 5, so the lower limit of 10 applies.
  tuning.SubtractToWalkingMiliseconds(25);
  EXPECT_EQ(tuning.walkingMilisseconds, 10);
  tuning.SubtractToWalkingMiliseconds(1);
  EXPECT_EQ(walkingLabel.text, "10");
  // Set directly on the field; the label catches up with the next step, where 950 + 100 is cut to
  // 1000.
  tuning.walkingMilisseconds = 950;
  tuning.AddToWalkingMiliseconds(100);
  EXPECT_EQ(walkingLabel.text, "1000");
  tuning.AddToFenceDoorMiliseconds(15);
  EXPECT_EQ(fenceLabel.text, "75");
  // A step far larger than the current 75 still stops at 10 and does not go negative.
  tuning.SubtractToFenceDoorMiliseconds(5000);
  EXPECT_EQ(fenceLabel.text, "10");
}

}  // namespace
}  // namespace barn
