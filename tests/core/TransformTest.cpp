/*
 * Checks the rotation and rounding maths, then the transform hierarchy that builds on it. The
 * maths tests use plain values; the hierarchy tests create objects in an engine's active scene and
 * compare world with local placement as parents move, turn or change. Positions and directions are
 * compared with a tolerance, since turning a vector leaves small float errors, while rounding
 * results, child lookups and change counters are compared directly.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// The tolerance applies to each axis on its own, not to the distance between the two points.
void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Ties go to the even neighbour: 2.5 gives 2, while 3.5 gives 4. For -0.5 a result of -0 passes
// too, as it compares equal to 0.
TEST(MathTest, RoundHalfToEven) {
  struct Case {
    float in, out;
  };
  for (Case c : {Case{2.5f, 2},
                 {3.5f, 4},
                 {-0.5f, 0},
                 {-1.5f, -2},
                 {-2.5f, -2},
                 {0.49f, 0},
                 {0.51f, 1},
                 {-2.6f, -3},
                 {7.0f, 7}})
    EXPECT_EQ(roundHalfToEven(c.in), c.out) << c.in;
}

TEST(MathTest, YawTurnsForwardTowardsTheDirectionCodes) {
  struct Case {
    float yaw;
    Vector3 forward;
  };
  for (Case c : {Case{0, {0, 0, 1}}, {180, {0, 0, -1}}, {90, {1, 0, 0}}, {-90, {-1, 0, 0}}})
    expectNear(Quaternion::euler(0, c.yaw, 0) * Vector3::forward(), c.forward);
}

// Different angle triples can describe the same rotation, above all at a pitch of 90 degrees. The
// test therefore compares the rotations before and after the trip, not the angles.
TEST(MathTest, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3{0, 90, 0}, {30, 45, 60}, {10, 270, 0}, {0, 0, 180}, {350, 10, 20}, {90, 30, 0}}) {
    Quaternion q = Quaternion::euler(e);
    Quaternion back = Quaternion::euler(q.eulerAngles());
    EXPECT_LT(Quaternion::angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
  // Angles are read back as positive values: -90 becomes 270.
  expectNear(Quaternion::euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(MathTest, LookRotationAndRotateTowards) {
  Quaternion look = Quaternion::lookRotation({1, 0, 0});
  expectNear(look * Vector3::forward(), {1, 0, 0});
  EXPECT_NEAR(look.eulerAngles().y, 90, 1e-3f);
  Quaternion halfway = Quaternion::rotateTowards(Quaternion::identity(), look, 45);
  EXPECT_NEAR(halfway.eulerAngles().y, 45, 1e-2f);
  // The turn to look is 90 degrees, so a step of 720 must stop at the target and not overshoot.
  EXPECT_EQ(Quaternion::rotateTowards(Quaternion::identity(), look, 720), look);
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
  // Taken from engine, which must be declared above it. It names the scene that is active at
  // construction, so a test that loads another scene could not go on using it.
  Scene& scene = engine.activeScene();
};

// A yaw of 90 turns the parent's forward axis to world +x, so local (0, 0, 1) lands at (10, 0, 5)
// + (1, 0, 0).
TEST_F(TransformTest, ChildWorldPlacementFollowsParent) {
  SceneObject& parent = scene.createObject("Parent");
  SceneObject& child = parent.createChild("Child");
  parent.transform().setPosition({10, 0, 5});
  parent.transform().setEulerAngles({0, 90, 0});
  child.transform().setLocalPosition({0, 0, 1});
  expectNear(child.transform().position(), {11, 0, 5});
  child.transform().setPosition({10, 0, 3});
  // World (10, 0, 3) lies (0, 0, -2) from the parent; undoing the yaw makes that (2, 0, 0).
  expectNear(child.transform().localPosition(), {2, 0, 0});
  EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsOrResetsWorldPlacement) {
  SceneObject& box = scene.createObject("Box");
  box.transform().setPosition({4, 0.5f, 2});
  SceneObject& rider = scene.createObject("Rider");
  rider.transform().setPosition({5, 0.5f, 2});

  // Passing true keeps the world position and works out the local one: (5, 0.5, 2) - (4, 0.5, 2) =
  // (1, 0, 0).
  rider.setParent(&box, true);
  expectNear(rider.transform().position(), {5, 0.5f, 2});
  expectNear(rider.transform().localPosition(), {1, 0, 0});
  EXPECT_EQ(box.child(0), &rider);
  EXPECT_EQ(box.childCount(), 1u);
  EXPECT_EQ(rider.path(), "Box/Rider");

  box.transform().translate({1, 0, 0});
  expectNear(rider.transform().position(), {6, 0.5f, 2});

  rider.setParent(nullptr, true);
  expectNear(rider.transform().position(), {6, 0.5f, 2});
  EXPECT_EQ(box.childCount(), 0u);

  // Without keeping the world placement the local values stay: the box (5, 0.5, 2) carries it off.
  rider.setParent(&box, false);
  expectNear(rider.transform().localPosition(), {6, 0.5f, 2});
  // The box is neither turned nor scaled, so the two positions simply add up: (5, 0.5, 2) + (6,
  // 0.5, 2).
  expectNear(rider.transform().position(), {11, 1, 4});
}

// A parent below its own child would make a loop in the tree. The refused call must leave the tree
// as it was, with b still under a.
TEST_F(TransformTest, ParentingIntoOwnDescendantIsRefused) {
  SceneObject& a = scene.createObject("A");
  SceneObject& b = a.createChild("B");
  EXPECT_THROW(a.setParent(&b), std::logic_error);
  EXPECT_EQ(b.parent(), &a);
}

// An index past the end and an unknown path give null, not an exception. A path given to an object
// starts below that object, while a scene path starts with the root's name.
TEST_F(TransformTest, ChildByIndexAndPathLookups) {
  SceneObject& player = scene.createObject("Player");
  SceneObject& persona = player.createChild("persona");
  persona.createChild("mesh");
  player.createChild("trail");
  EXPECT_EQ(player.child(1)->name(), "trail");
  EXPECT_EQ(player.child(2), nullptr);
  EXPECT_EQ(player.find("persona/mesh"), persona.child(0));
  EXPECT_EQ(scene.findPath("Player/persona/mesh"), persona.child(0));
  EXPECT_EQ(player.find("nothing/here"), nullptr);
  EXPECT_EQ(persona.siblingIndex(), 0);
}

// A change to the parent raises the child's chainVersion too. A move through
// setWorldFromSimulation does not raise it, although the position changes, so the counter cannot
// be used to notice such moves.
TEST_F(TransformTest, VersionCountsChangesByCodeUpTheChain) {
  SceneObject& parent = scene.createObject("Parent");
  SceneObject& child = parent.createChild("Child");
  uint64_t before = child.transform().chainVersion();
  parent.transform().setPosition({1, 0, 0});
  EXPECT_GT(child.transform().chainVersion(), before);
  before = child.transform().chainVersion();
  child.transform().setWorldFromSimulation({3, 0, 0}, Quaternion::identity());
  EXPECT_EQ(child.transform().chainVersion(), before);
  expectNear(child.transform().position(), {3, 0, 0});
}

}  // namespace
}  // namespace barn
