/*
 * Checks that the simulation and the objects' transforms agree after code moves, turns, resizes,
 * parents or welds things. Changes are made on the transform or component, a step lets the physics
 * world take them up, and the result is read from positions, contact events or raycasts. Raycasts
 * show where a collider really stands in the simulation, which the transform alone would not.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"

namespace barn::physics_test {
namespace {

using PlacementTest = PhysicsFixture;

TEST_F(PlacementTest, BodyTeleportedByCodeIsSimulatedFromTheNewPlace) {
  SceneObject& mover = box("Mover", {0, 0, 0});
  RigidBody& rb = body(mover);
  rb.setVelocity({1, 0, 0});
  step(5);
  mover.transform().setPosition({10, 0.5f, -3});
  step(1);
  Vector3 p = mover.transform().position();
  // The step after the teleport starts from x = 10 and adds 1 * 0.02.
  EXPECT_NEAR(p.x, 10.02f, 1e-4f);
  EXPECT_NEAR(p.z, -3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f) << "a teleport keeps the velocity";
}

TEST_F(PlacementTest, TeleportedBodyTouchesWhatIsAtTheNewPlace) {
  box("WallBlock", {20, 0, 0});
  SceneObject& mover = box("Mover", {0, 0, 0});
  body(mover);
  record(mover, "m");
  step(2);
  // The mover's right side lands at 19.7 and the wall starts at 19.5, so they touch without the
  // mover having travelled there.
  mover.transform().setPosition({19.2f, 0, 0});
  step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"m begin WallBlock/Untagged"}));
}

TEST_F(PlacementTest, RiderOnABoxMovedByCodeIsCarried) {
  SceneObject& sticky = box("StickyBox", {0, 0.5f, 0});
  body(sticky, true);
  SceneObject& player = box("Player", {1, 0.5f, 0});
  RigidBody& rb = body(player);
  step(1);
  rb.setVelocity({0, 0, 0});
  // Parenting is what makes the player a rider. It has a body of its own with zero velocity, so
  // its whole movement of 20 * 0.1 = 2 units comes from the box.
  player.setParent(&sticky);
  for (int i = 0; i < 20; ++i) {
    sticky.transform().translate({0, 0, 0.1f});
    step(1);
  }
  Vector3 p = player.transform().position();
  EXPECT_NEAR(p.z, 2.0f, 0.01f);
  EXPECT_NEAR(p.x, 1.0f, 0.02f);
  // Once let go it stays where it was left.
  player.setParent(nullptr);
  // The box leaves by 3 units, and the player must not follow now that the parent link is gone.
  sticky.transform().translate({0, 0, 3});
  step(3);
  EXPECT_NEAR(player.transform().position().z, 2.0f, 0.01f);
}

TEST_F(PlacementTest, RiderTurnsWithARotatingCube) {
  SceneObject& cube = box("BlocoQueRoda", {0, 0, 0});
  SceneObject& player = box("Player", {1, 0, 0});
  body(player);
  step(1);
  player.setParent(&cube);
  for (int i = 1; i <= 9; ++i) {
    // Sets the absolute angle, 10 to 90 degrees in nine steps, so the rider is turned a little at
    // a time and its position must follow an arc around the cube's centre.
    cube.transform().setLocalEulerAngles({0, 10.0f * static_cast<float>(i), 0});
    step(1);
  }
  // A quarter turn takes +x to -z.
  Vector3 p = player.transform().position();
  EXPECT_NEAR(p.x, 0.0f, 0.02f);
  EXPECT_NEAR(p.z, -1.0f, 0.02f);
}

TEST_F(PlacementTest, ColliderUnderARotatingParentIsFoundWhereTheTurnPutIt) {
  SceneObject& pivot = engine.activeScene().createObject("Pivot");
  box("Arm", {2, 0, 0}, Vector3::one(), &pivot);
  step(1);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({-5, 0, 0}, {1, 0, 0}, 20, kAllLayers, hit));
  // The arm is centred at x = 2 and 1 wide, so a ray from the left meets it at 1.5.
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);

  pivot.transform().setEulerAngles({0, 90, 0});
  step(1);
  // The quarter turn has swung the arm from (2, 0, 0) to (0, 0, -2). The old ray finds nothing,
  // and one along z from -6 meets the near face at -2.5, after 3.5 units.
  EXPECT_FALSE(physics->raycast({-5, 0, 0}, {1, 0, 0}, 20, kAllLayers, hit));
  ASSERT_TRUE(physics->raycast({0, 0, -6}, {0, 0, 1}, 20, kAllLayers, hit));
  EXPECT_EQ(hit.object->name(), "Arm");
  EXPECT_NEAR(hit.point.z, -2.5f, 1e-3f);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

// The nose has a collider but no body, so it rides on its parent's. Ten steps of 0.2 put its
// centre at z = 2, and its half depth of 0.25 gives a front face at 2.25.
TEST_F(PlacementTest, ChildColliderOfABodyMovesWithTheBodyInTheSimulation) {
  SceneObject& player = box("Player", {0, 0, 0});
  RigidBody& rb = body(player);
  box("Nose", {0.75f, 0, 0}, {0.5f, 0.5f, 0.5f}, &player);
  rb.setVelocity({0, 0, 10});
  step(10);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({0.75f, 0, 10}, {0, 0, -1}, 20, kAllLayers, hit));
  EXPECT_EQ(hit.object->name(), "Nose");
  EXPECT_NEAR(hit.point.z, 2.25f, 1e-3f);
}

TEST_F(PlacementTest, ResizedColliderTakesItsNewSize) {
  SceneObject& player = box("Player", {0, 0, 0});
  body(player);
  step(1);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({-3, 0, 0}, {1, 0, 0}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
  // Changed after the first step, when the collider is already in the simulation. The face moves
  // from -0.5 to -0.4, half of the new size.
  player.getComponent<BoxCollider>()->setSize({0.8f, 0.8f, 0.8f});
  step(1);
  ASSERT_TRUE(physics->raycast({-3, 0, 0}, {1, 0, 0}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.point.x, -0.4f, 1e-3f);
}

// Scaling x by 2 makes the block reach from -1 to 1, and the centre offset shifts its depth to z =
// 0 to 2. So the ray at z = 1.5 hits at x = -1, and the one at z = -0.5 passes by, though it would
// hit an uncentred block.
TEST_F(PlacementTest, CentreAndScaleShapeTheFootprint) {
  SceneObject& block = box("Block", {0, 0, 0}, {1, 1, 2});
  block.getComponent<BoxCollider>()->setCenter({0, 0, 1});
  block.transform().setLocalScale({2, 1, 1});
  step(1);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({-5, 0, 1.5f}, {1, 0, 0}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.point.x, -1.0f, 1e-3f);
  EXPECT_FALSE(physics->raycast({-5, 0, -0.5f}, {1, 0, 0}, 10, kAllLayers, hit));
  Bounds b = block.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.z, 1.0f, 1e-5f);
  EXPECT_NEAR(b.size.x, 2.0f, 1e-5f);
  EXPECT_NEAR(b.size.z, 2.0f, 1e-5f);
}

TEST_F(PlacementTest, BodyAddedLaterTakesOverTheStaticColliders) {
  SceneObject& crate = box("Crate", {0, 0, 0});
  step(1);
  EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidBody(), nullptr);
  // The collider has already been simulated as a static one. It has to change over to the new
  // body, or the crate would move while raycasts still found it at the start.
  RigidBody& rb = body(crate);
  rb.setVelocity({5, 0, 0});
  step(10);
  EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidBody(), &rb);
  EXPECT_GT(crate.transform().position().x, 0.9f);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({-5, 0, 0}, {1, 0, 0}, 20, kAllLayers, hit));
  EXPECT_EQ(hit.rigidBody, &rb);
  EXPECT_NEAR(hit.point.x, crate.transform().position().x - 0.5f, 1e-3f);
}

TEST_F(PlacementTest, WeldedBodyFollowsItsConnectedBody) {
  SceneObject& cart = box("Cart", {0, 0, 0});
  RigidBody& cartBody = body(cart);
  SceneObject& trailer = box("Trailer", {-1.5f, 0, 0});
  body(trailer);
  auto& joint = trailer.addComponent<FixedJoint>();
  // Set before the first step, which is when the joint is expected to form and fix the present
  // distance of 1.5.
  joint.connectedBody = &cartBody;
  step(1);
  EXPECT_TRUE(joint.formed());
  for (int i = 0; i < 20; ++i) {
    // Set anew on every step, since pulling the trailer along may slow the cart.
    cartBody.setVelocity({5, 0, 0});
    step(1);
  }
  float gap = cart.transform().position().x - trailer.transform().position().x;
  EXPECT_GT(cart.transform().position().x, 1.0f);
  EXPECT_NEAR(gap, 1.5f, 0.05f);
  // With its cart gone the trailer is held where it stands.
  cart.destroy();
  step(1);
  float x = trailer.transform().position().x;
  for (int i = 0; i < 10; ++i) {
    // A free body would go 10 * 0.1 = 1 unit in this loop, so staying within 0.2 shows that it is
    // held.
    trailer.getComponent<RigidBody>()->setVelocity({5, 0, 0});
    step(1);
  }
  EXPECT_NEAR(trailer.transform().position().x, x, 0.2f);
}

TEST_F(PlacementTest, JointWithoutConnectedBodyHoldsItsPlace) {
  SceneObject& post = box("Post", {3, 0, 3});
  RigidBody& rb = body(post);
  // connectedBody is left unset, which ties the post to its place in the world. Unheld, it would
  // travel 20 * 0.1 = 2 units.
  post.addComponent<FixedJoint>();
  step(1);
  for (int i = 0; i < 20; ++i) {
    rb.setVelocity({5, 0, 0});
    step(1);
  }
  EXPECT_NEAR(post.transform().position().x, 3.0f, 0.2f);
}

}  // namespace
}  // namespace barn::physics_test
