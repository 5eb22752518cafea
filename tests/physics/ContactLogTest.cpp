/*
 * Drives one box through a trigger and into a wall, then checks what a ContactLog on the box kept,
 * dropped and counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "physics/PhysicsTestSupport.h"
#include "platform/physics/ContactLog.h"

namespace barn::physics_test {
namespace {

using ContactLogTest = PhysicsFixture;

TEST_F(ContactLogTest, WritesFrameHookAndOtherPathInArrivalOrderAndCountsTheRest) {
  SceneObject& wall = box("Wall", {4, 0, 0});
  wall.setTag("Wall");
  trigger("Zone", {2, 0, 0}, {0.5f, 1, 0.5f});
  SceneObject& mover = box("Mover", {0, 0, 0}, {0.5f, 1, 0.5f});
  body(mover).setVelocity({10, 0, 0});
  auto& log = mover.addComponent<ContactLog>();
  log.capacity = 2;
  step(40);
  ASSERT_EQ(log.entries.size(), 2u);
  // An entry reads as frame number, space, hook, space, other object. Cutting after the first
  // space leaves "enter Zone", while std::stoi below reads the leading number and stops at that
  // space.
  auto hookAndOther = [](const std::string& entry) { return entry.substr(entry.find(' ') + 1); };
  EXPECT_EQ(hookAndOther(log.entries[0]), "enter Zone");
  EXPECT_EQ(hookAndOther(log.entries[1]), "exit Zone");
  EXPECT_EQ(log.dropped, 1) << "the wall's begin came past the capacity";
  EXPECT_GT(log.stays, 0);
  // The frame counts: the zone is 1.5 units ahead at 10 units a second, 0.2 a frame.
  int enteredAt = std::stoi(log.entries[0]);
  // 1.5 units at 0.2 a frame is 7.5 frames, so 5 to 9 leaves some slack on both sides.
  EXPECT_GE(enteredAt, 5);
  EXPECT_LE(enteredAt, 9);
  EXPECT_GT(std::stoi(log.entries[1]), enteredAt);
}

}  // namespace
}  // namespace barn::physics_test
