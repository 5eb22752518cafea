#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics/PhysicsTestSupport.h"

namespace barn::physics_test {
namespace {

// Touches that end together end in the order they began, whatever the order the colliders
// were made in or where they sit in memory.
struct TogetherCase {
  const char* name;
  std::function<void(RigidBody&)> change;  // ends every touch of the body at once
};

class ContactOrderTest : public PhysicsFixture, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(ContactOrderTest, TouchesEndingTogetherEndInTheOrderTheyBegan) {
  // Twelve trigger pads in a row, made from the far end back, so the order they are entered in
  // is neither the order they were made in nor (most likely) the order of their addresses.
  std::vector<std::string> pads;
  for (int x = 12; x >= 1; --x) {
    std::string name = "Pad " + std::to_string(x);
    record(trigger(name, {static_cast<float>(x), 0, 0}, {0.5f, 1, 0.5f}), name);
  }
  for (int x = 1; x <= 12; ++x) pads.push_back("Pad " + std::to_string(x));
  // A long plank slides along the row, entering one pad after another and staying over all.
  SceneObject& plank = box("Plank", {-6.5f, 0, 0}, {14, 1, 0.4f});
  RigidBody& rb = body(plank);
  rb.setVelocity({10, 0, 0});
  step(62);
  rb.setVelocity({0, 0, 0});
  step(2);
  auto padsHearing = [&](const std::string& hook) {
    std::vector<std::string> lines;
    for (const std::string& e : events)
      if (e.ends_with(" " + hook + " Plank")) lines.push_back(e);
    return lines;
  };
  auto inRowOrder = [&](const std::string& hook) {
    std::vector<std::string> lines;
    for (const std::string& pad : pads) lines.push_back(pad + " " + hook + " Plank");
    return lines;
  };
  ASSERT_EQ(padsHearing("enter"), inRowOrder("enter"));

  GetParam().change(rb);
  step(3);

  EXPECT_EQ(padsHearing("exit"), inRowOrder("exit"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactOrderTest,
    ::testing::Values(
        // Its collider stays as a static one, which static pads do not touch.
        TogetherCase{"body_switched_off", [](RigidBody& rb) { rb.setEnabled(false); }},
        // Kinematic bodies do not touch static colliders either.
        TogetherCase{"body_turned_kinematic", [](RigidBody& rb) { rb.setKinematic(true); }},
        // The plank's object goes: its collider leaves at once.
        TogetherCase{"object_deactivated", [](RigidBody& rb) { rb.object().setActive(false); }}),
    [](const ::testing::TestParamInfo<TogetherCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace barn::physics_test
