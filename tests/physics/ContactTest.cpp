/*
 * Checks which contact and trigger hooks the physics world sends, to whom, how often and in what
 * order, and how bodies move around those touches. A test builds boxes with the fixture's helpers,
 * gives a body a velocity, runs fixed steps of 0.02 s, then compares the lines the Recorders wrote
 * into the shared event list, or reads positions and velocities. Recorders have to be attached
 * before the steps whose hooks they should catch. Tests that look at a later phase clear the list
 * first, so that earlier hooks do not count.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics/PhysicsTestSupport.h"

namespace barn::physics_test {
namespace {

using ContactTest = PhysicsFixture;

// The wall's near face is at 3 - 0.5 = 2.5 and the mover reaches 0.5 ahead of its centre, so the
// centre must halt just short of x = 2. The whole list is compared, so a repeated begin or a stray
// end fails the test as well.
TEST_F(ContactTest, BoxSlidingIntoStaticWallStopsShortOfItAndBeginsOnce) {
  SceneObject& wall = box("WallBlock", {3, 0.5f, 0});
  wall.setTag("Wall");
  SceneObject& mover = box("Mover", {0, 0.5f, 0});
  RigidBody& rb = body(mover);
  Recorder& r = record(mover, "mover");
  rb.setVelocity({10, 0, 0});

  // Unhindered, the mover would cover 30 * 0.2 = 6 units, so the rest of the steps press on after
  // the touch.
  step(30);  // 0.6 s: far enough to reach the wall at 10 units per second

  EXPECT_EQ(events, (std::vector<std::string>{"mover begin WallBlock/Wall"}));
  float x = mover.transform().position().x;
  EXPECT_LT(x, 2.0f);
  EXPECT_GT(x, 1.97f);
  EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(mover.transform().position().y, 0.5f);
  EXPECT_EQ(r.lastContact.otherCollider, wall.getComponent<BoxCollider>());
  EXPECT_EQ(r.lastContact.ownCollider, mover.getComponent<BoxCollider>());
  // The normal points from the side that hears the contact towards the other one: +x here, as the
  // wall lies ahead of the mover.
  EXPECT_NEAR(r.lastContact.normal.x, 1.0f, 1e-4f);
  EXPECT_NEAR(r.lastContact.normal.z, 0.0f, 1e-4f);
  EXPECT_NEAR(r.lastContact.point.x, 2.5f, 0.05f);
  EXPECT_GT(r.lastContact.relativeVelocity.x, 5.0f);  // it was closing in at the moment of touch
}

// Here the recorder sits on the wall, which has no body of its own, so it also shows that a static
// side is told. The mover arrives from -z, so the normal seen from the wall is -1 in z.
TEST_F(ContactTest, WallSideSeesTheMoverWithOppositeNormal) {
  SceneObject& wall = box("WallBlock", {0, 0, 3});
  Recorder& w = record(wall, "wall");
  SceneObject& mover = box("Animal", {0, 0, 0});
  mover.setTag("Player");
  body(mover).setVelocity({0, 0, 10});
  step(30);
  EXPECT_EQ(events, (std::vector<std::string>{"wall begin Animal/Player"}));
  EXPECT_NEAR(w.lastContact.normal.z, -1.0f, 1e-4f);
  EXPECT_LT(mover.transform().position().z, 2.0f);
}

// Switches its own box off as it hears of a touch, as a dying animal does.
class SwitchOffOnTouch : public Component {
 public:
  // Runs inside the contact notification itself, so the touch is ended while the other side may
  // not have heard of its beginning yet. The object needs a BoxCollider, as the result is used
  // unchecked.
  void onContactBegin(const Contact&) override { getComponent<BoxCollider>()->setEnabled(false); }
};

// Whichever side hears first and ends the touch, the other side still hears it began, and then
// both hear it ended.
TEST_F(ContactTest, BothSidesHearATouchThatOneSideEndsAtOnce) {
  // The second round is the mirror image of the first: wall at -3, velocity -10, and the wall
  // rather than the mover switches itself off. A wrong delivery order could pass one round but not
  // both.
  for (bool moverEndsIt : {true, false}) {
    events.clear();
    SceneObject& wall = box(moverEndsIt ? "Wall A" : "Wall B", {moverEndsIt ? 3.0f : -3.0f, 0, 10});
    SceneObject& mover = box("Mover", {0, 0, 10});
    body(mover).setVelocity({moverEndsIt ? 10.0f : -10.0f, 0, 0});
    record(mover, "mover");
    record(wall, "wall");
    (moverEndsIt ? mover : wall).addComponent<SwitchOffOnTouch>();
    step(30);
    // Begin lines carry the other object's tag and end lines do not, hence "/Untagged" here and
    // nothing after the name further down.
    EXPECT_EQ(countOf("mover begin " + wall.name() + "/Untagged"), 1u) << moverEndsIt;
    EXPECT_EQ(countOf("wall begin Mover/Untagged"), 1u) << moverEndsIt;
    EXPECT_EQ(countOf("mover end " + wall.name()), 1u) << moverEndsIt;
    EXPECT_EQ(countOf("wall end Mover"), 1u) << moverEndsIt;
    mover.destroy();
    wall.destroy();
    // Gives the destroyed pair a frame to go before the next round puts a new mover in the same
    // place.
    step(1);
  }
}

// The mover reaches the wall near x = 1 within the first 20 steps, backs off by about 10 * 0.2 = 2
// units, and has 20 steps to return. A second begin is right only because an end came in between.
TEST_F(ContactTest, SlidingAwayEndsTheContactAndComingBackBeginsAnew) {
  box("WallBlock", {2, 0, 0});
  SceneObject& mover = box("Mover", {0, 0, 0});
  RigidBody& rb = body(mover);
  record(mover, "m");
  rb.setVelocity({10, 0, 0});
  step(20);
  rb.setVelocity({-10, 0, 0});
  step(10);
  rb.setVelocity({10, 0, 0});
  step(20);
  EXPECT_EQ(events, (std::vector<std::string>{"m begin WallBlock/Untagged", "m end WallBlock",
                                              "m begin WallBlock/Untagged"}));
}

// Both sides carry a recorder, so each hook is checked from the zone's and from the mover's point
// of view, and the stay counts must agree.
TEST_F(ContactTest, TriggerEntersOnceStaysEveryLaterStepAndExitsOnce) {
  SceneObject& zone = trigger("WinZone", {2, 0, 0}, {1, 1, 1});
  zone.setTag("Win");
  record(zone, "zone");
  SceneObject& mover = box("Mover", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  body(mover).setVelocity({5, 0, 0});
  record(mover, "mover");

  // Overlap while the mover's x is within 1.25 .. 2.75: about 0.3 s at 5 units per second.
  step(60);

  EXPECT_EQ(countOf("mover enter WinZone"), 1u);
  EXPECT_EQ(countOf("zone enter Mover"), 1u);
  EXPECT_EQ(countOf("mover exit WinZone"), 1u);
  EXPECT_EQ(countOf("zone exit Mover"), 1u);
  EXPECT_TRUE(eventsOf("mover begin").empty()) << "a trigger gives no contact";
  // The mover passes freely: it was not stopped by the trigger.
  EXPECT_GT(mover.transform().position().x, 5.0f);
  size_t stays = countOf("mover stay WinZone");
  // 1.5 units of overlap at 0.1 a step is about 15 steps. The step that enters reports no stay,
  // and rounding at the edges may shift the count by one or so.
  EXPECT_GE(stays, 13u);
  EXPECT_LE(stays, 16u);
  EXPECT_EQ(stays, countOf("zone stay Mover"));
}

TEST_F(ContactTest, StayFiresEveryPhysicsStepOfARestingOverlap) {
  trigger("Zone", {0, 0, 0});
  SceneObject& rest = box("Rest", {0.2f, 0, 0});
  body(rest);
  record(rest, "r");
  // The overlap exists from the start, yet the first step reports an enter and no stay. Stays
  // begin with the step after it.
  step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"r enter Zone"}));
  events.clear();
  // A frame holding three physics steps reports three stays.
  engine.frame(3 * engine.time().fixedDeltaTime);
  EXPECT_EQ(events, (std::vector<std::string>{"r stay Zone", "r stay Zone", "r stay Zone"}));
}

// Ways a touch ends without anything moving.
struct EndingCase {
  // Ends up as the last part of the test's name, so it must be unique and hold just letters,
  // digits and underscores.
  const char* name;
  // Chooses the kind of zone, and with it the hooks expected: enter and exit for a trigger, begin
  // and end for a solid box.
  bool trigger;
  // Called once the touch has begun. It receives the zone, not the resting body, and must make the
  // zone's collider stop taking part.
  std::function<void(SceneObject& zone)> end;
};

class EndingTest : public PhysicsFixture, public ::testing::WithParamInterface<EndingCase> {};

// Three steps follow the change, so an ending reported again on a later step would show up as an
// extra line.
TEST_P(EndingTest, TakingTheColliderAwayEndsTheTouchOnce) {
  const EndingCase& c = GetParam();
  SceneObject& zone = c.trigger ? trigger("Zone", {0, 0, 0}) : box("Zone", {0, 0, 0});
  // The boxes are 1 wide. A trigger may be overlapped deeply, so 0.3 will do, but solid boxes push
  // each other apart, so their centres are set 0.99 apart, a mere 0.01 deep.
  SceneObject& rest = box("Rest", {c.trigger ? 0.3f : 0.99f, 0, 0});
  body(rest);
  record(rest, "r");
  step(2);
  // After two steps a trigger has given an enter and a stay, a solid contact just its begin.
  ASSERT_EQ(events.size(), c.trigger ? 2u : 1u) << "the touch must have begun";
  events.clear();

  c.end(zone);
  step(3);
  std::string expected = c.trigger ? "r exit Zone" : "r end Zone";
  EXPECT_EQ(events, (std::vector<std::string>{expected}));
}

const EndingCase kEndings[] = {
    {"TriggerDisabled", true, [](SceneObject& z) { z.getComponent<BoxCollider>()->setEnabled(false); }},
    {"TriggerObjectDeactivated", true, [](SceneObject& z) { z.setActive(false); }},
    {"TriggerDestroyed", true, [](SceneObject& z) { z.getComponent<BoxCollider>()->destroy(); }},
    {"TriggerObjectDestroyed", true, [](SceneObject& z) { z.destroy(); }},
    {"SolidDisabled", false, [](SceneObject& z) { z.getComponent<BoxCollider>()->setEnabled(false); }},
    {"SolidObjectDeactivated", false, [](SceneObject& z) { z.setActive(false); }},
    {"SolidObjectDestroyed", false, [](SceneObject& z) { z.destroy(); }},
    {"ParentDeactivated", true,
     [](SceneObject& z) {
       // The zone is never switched off itself here. It becomes inactive through its new parent,
       // which must end the touch just the same.
       SceneObject& holder = z.scene()->createObject("Holder");
       z.setParent(&holder);
       holder.setActive(false);
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& test) { return std::string(test.param.name); });

// One step is run after each switch, because the exit and the new enter are expected from separate
// steps. Nothing moves, so the collider's enabled state alone drives all three events.
TEST_F(ContactTest, ReenabledTriggerEntersAgain) {
  SceneObject& zone = trigger("Zone", {0, 0, 0});
  SceneObject& rest = box("Rest", {0.3f, 0, 0});
  body(rest);
  record(rest, "r");
  step(1);
  zone.getComponent<BoxCollider>()->setEnabled(false);
  step(1);
  zone.getComponent<BoxCollider>()->setEnabled(true);
  step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"r enter Zone", "r exit Zone", "r enter Zone"}));
}

TEST_F(ContactTest, ExitReachesTheOtherSideWhileTheLeavingObjectCanStillBeRead) {
  // The alien's rule reads the tag of what left it.
  SceneObject& alien = trigger("Alien", {0, 0, 0});
  std::string tagSeen;
  // Uses the collider during the exit hook and copies the tag out, so the test can check it after
  // the player is gone.
  struct TagReader : Component {
    std::string* seen = nullptr;
    void onTriggerExit(Collider& other) override { *seen = other.object().tag(); }
  };
  alien.addComponent<TagReader>().seen = &tagSeen;
  SceneObject& player = box("Player", {0.3f, 0, 0});
  player.setTag("Player");
  body(player);
  step(1);
  player.destroy();
  // Checked before any further step: the exit has to arrive during destroy() itself, while the
  // player's tag is still readable.
  EXPECT_EQ(tagSeen, "Player");
  step(2);  // the destroyed player is released at the frame's end; nothing may touch it after
}

TEST_F(ContactTest, UnloadedSceneTakesItsCollidersAwayWithoutNotifications) {
  SceneObject& keeper = trigger("Keeper", {0, 0, 0});
  record(keeper, "k");
  // Keeper must outlive the old scene, as it is the one left to hear an exit when Rest disappears
  // with that scene.
  engine.keepAcrossLoads(keeper);
  SceneObject& rest = box("Rest", {0.3f, 0, 0});
  body(rest);
  record(rest, "r");
  step(2);
  // By now Keeper has also heard a stay, so one line is counted instead of comparing the whole
  // list.
  ASSERT_EQ(countOf("k enter Rest"), 1u);
  events.clear();
  engine.setActiveScene(std::make_unique<Scene>(engine, "Next"));
  step(2);
  EXPECT_TRUE(events.empty());
  // Just Keeper's collider is left. One body is expected too, although Keeper has no RigidBody.
  EXPECT_EQ(physics->colliderCount(), 1u);
  EXPECT_EQ(physics->bodyCount(), 1u);
}

// The player has a body but no collider, and the sensor is its child. The sensor's right edge is
// at 0.9 + 0.15 = 1.05 and the wall begins at 1.0, so they overlap from the first step. The
// collider's own object hears first, then the object with the body.
TEST_F(ContactTest, NotificationsGoToTheColliderObjectAndToTheBodyObject) {
  SceneObject& player = engine.activeScene().createObject("Player");
  body(player);
  record(player, "player");
  SceneObject& sensor = trigger("RightSensor", {0.9f, 0, 0}, {0.3f, 0.3f, 0.3f}, &player);
  record(sensor, "sensor");
  box("WallBlock", {1.5f, 0, 0});
  step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"sensor enter WallBlock", "player enter WallBlock"}));
  EXPECT_EQ(sensor.getComponent<BoxCollider>()->attachedRigidBody(), player.getComponent<RigidBody>());
}

TEST_F(ContactTest, DisabledAndInactiveComponentsHearNothing) {
  box("WallBlock", {2, 0, 0});
  SceneObject& mover = box("Mover", {0, 0, 0});
  body(mover).setVelocity({10, 0, 0});
  record(mover, "on");
  // Both recorders sit on the same object and write to the same list, so a hook sent to the
  // disabled one would add an "off" line.
  record(mover, "off").setEnabled(false);
  step(20);
  EXPECT_EQ(events, (std::vector<std::string>{"on begin WallBlock/Untagged"}));
}

TEST_F(ContactTest, TurningKinematicWhileTouchingDoesNotBeginAgain) {
  // A blade that hits the player turns kinematic in its contact rule; the player must not be
  // told of the same touch twice.
  SceneObject& player = box("Player", {2, 0, 0});
  RigidBody& playerBody = body(player);
  record(player, "player");
  SceneObject& blade = box("Blade", {0, 0, 0});
  RigidBody& rb = body(blade);
  rb.setVelocity({10, 0, 0});
  step(10);
  ASSERT_EQ(events, (std::vector<std::string>{"player begin Blade/Untagged"}));
  // Both bodies are halted so that they stay together, and the switch to kinematic is the one
  // thing that could disturb the touch.
  playerBody.setVelocity({0, 0, 0});
  rb.setVelocity({0, 0, 0});
  rb.setKinematic(true);
  step(5);
  EXPECT_EQ(events, (std::vector<std::string>{"player begin Blade/Untagged"}));
  // It still ends for real when they part.
  playerBody.setVelocity({5, 0, 0});
  // Five steps at 0.1 carry the player about 0.5 away from the blade, enough to part them.
  step(5);
  EXPECT_EQ(events, (std::vector<std::string>{"player begin Blade/Untagged", "player end Blade"}));
}

TEST_F(ContactTest, KinematicBodyStaysWhereCodePutsIt) {
  SceneObject& hunter = box("Hunter", {0, 0, 0});
  RigidBody& rb = body(hunter, true);
  rb.setVelocity({5, 0, 0});
  step(10);
  EXPECT_FLOAT_EQ(hunter.transform().position().x, 0.0f);
  EXPECT_FLOAT_EQ(rb.velocity().x, 5.0f) << "the velocity reads as written";
  // The velocity of 5 written while kinematic was kept, not applied. Ten steps at 0.1 should now
  // move the body about 1 unit without a new setVelocity.
  rb.setKinematic(false);
  step(10);
  EXPECT_GT(hunter.transform().position().x, 0.5f) << "once dynamic, the kept velocity moves it";
}

TEST_F(ContactTest, ColliderMovedOntoARestingBodyIsNoticed) {
  SceneObject& player = box("Player", {0, 0, 0});
  body(player);
  record(player, "p");
  SceneObject& saw = trigger("Saw", {5, 0, 0});
  step(60);  // long enough for any sleeping to set in
  // The saw has no body and is placed by its transform. The player does not move at all, so the
  // overlap has to be found from the collider's side.
  saw.transform().setPosition({0.5f, 0, 0});
  step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"p enter Saw"}));
}

TEST_F(ContactTest, SolidTurnedTriggerEndsTheContactAndLetsTheBodyThrough) {
  // The alien with no life left becomes a trigger volume the sliding player passes through.
  SceneObject& alien = box("Alien", {2, 0, 0});
  SceneObject& player = box("Player", {0, 0, 0});
  RigidBody& rb = body(player);
  record(player, "p");
  rb.setVelocity({10, 0, 0});
  step(15);
  ASSERT_EQ(events, (std::vector<std::string>{"p begin Alien/Untagged"}));
  alien.getComponent<BoxCollider>()->setTrigger(true);
  // The contact took the player's speed away, so it must be set again before the pass can be
  // tried.
  rb.setVelocity({10, 0, 0});
  step(30);
  EXPECT_EQ(eventsOf("p end"), (std::vector<std::string>{"p end Alien"}));
  EXPECT_EQ(countOf("p enter Alien"), 1u);
  // The alien ends at 2.5 and the player's half width is 0.5, so beyond x = 3 the player has left
  // it completely.
  EXPECT_GT(player.transform().position().x, 3.0f);
}

// Movement happens in the x-z plane. The y velocity of 7 is stored and read back but never lifts
// the object, while x advances by 5 * 0.02 = 0.1.
TEST_F(ContactTest, VelocityHeightIsKeptAndPositionHeightUntouched) {
  SceneObject& mover = box("Mover", {0, 0.5f, 0});
  RigidBody& rb = body(mover);
  rb.setVelocity({1, 7, 2});
  step(5);
  Vector3 v = rb.velocity();
  EXPECT_FLOAT_EQ(v.y, 7.0f);
  EXPECT_NEAR(v.x, 1.0f, 1e-5f);
  EXPECT_NEAR(v.z, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(mover.transform().position().y, 0.5f);
  EXPECT_NEAR(mover.transform().position().x, 0.1f, 1e-4f);
}

TEST_F(ContactTest, FrozenBodyDoesNotSpinOnAnOffCentreHit) {
  box("Corner", {1.9f, 0, 0.8f});
  SceneObject& animal = box("Animal", {0, 0, 0});
  RigidBody& rb = body(animal);
  rb.setVelocity({10, 0, 0});
  step(20);
  EXPECT_NEAR(Quaternion::angle(animal.transform().rotation(), Quaternion::identity()), 0.0f, 1e-3f);

  SceneObject& crate = box("Crate", {0, 0, 5});
  RigidBody& free = body(crate);
  free.setFreezeRotation(false);
  box("Corner2", {1.9f, 0, 5.8f});
  free.setVelocity({10, 0, 0});
  step(20);
  EXPECT_GT(Quaternion::angle(crate.transform().rotation(), Quaternion::identity()), 1.0f);
}

TEST_F(ContactTest, BadMassIsReportedAndTheBodyStillMoves) {
  SceneObject& mover = box("Mover", {0, 0, 0});
  RigidBody& rb = body(mover);
  // A mass of 0 is not kept: the body logs it and falls back to 1, so it can still be moved by its
  // velocity.
  rb.setMass(0);
  rb.setVelocity({1, 0, 0});
  step(2);
  EXPECT_TRUE(Log::global().contains("has mass 0"));
  EXPECT_FLOAT_EQ(rb.mass(), 1.0f);
  EXPECT_GT(mover.transform().position().x, 0.0f);
}

}  // namespace
}  // namespace barn::physics_test
