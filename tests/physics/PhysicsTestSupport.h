/*
 * Gives physics tests a small world to build by hand and a way to read back what happened in it.
 * The fixture owns an engine with a physics system, its helpers add box colliders, triggers,
 * bodies and recorders to objects, and step() advances the simulation. Each Recorder attached
 * through record() appends its hooks to the fixture's one event list, so the order of lines across
 * objects is the order of delivery.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"

namespace barn::physics_test {

// Writes every contact and trigger hook it receives as "label hook other".
class Recorder : public Component {
 public:
  // Must be set before the first hook arrives, as add() writes through it unchecked; record() does
  // so.
  std::vector<std::string>* out = nullptr;
  std::string label;
  // Overwritten by each begin and left alone by an end, so it still describes the touch after the
  // two have parted.
  Contact lastContact;

  void onContactBegin(const Contact& c) override {
    lastContact = c;
    // A begin line adds the tag, as in "mover begin WallBlock/Wall". The other hooks write the
    // name alone.
    add("begin", c.other ? c.other->name() + "/" + c.other->tag() : "?");
  }
  void onContactEnd(const Contact& c) override { add("end", c.other ? c.other->name() : "?"); }
  void onTriggerEnter(Collider& other) override { add("enter", other.object().name()); }
  void onTriggerStay(Collider& other) override { add("stay", other.object().name()); }
  void onTriggerExit(Collider& other) override { add("exit", other.object().name()); }

 private:
  void add(const char* hook, const std::string& other) { out->push_back(label + " " + hook + " " + other); }
};

// An engine with physics and a live scene to build in by hand.
class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    Log::global().setEcho(false);
    physics = &engine.addSystem<PhysicsWorld>(engine);
  }

  // An object carrying a box collider of the given size, at a world position.
  SceneObject& box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                   SceneObject* parent = nullptr) {
    SceneObject& object = parent ? parent->createChild(name) : engine.activeScene().createObject(name);
    object.transform().setPosition(position);
    object.addComponent<BoxCollider>().setSize(size);
    return object;
  }
  SceneObject& trigger(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                       SceneObject* parent = nullptr) {
    SceneObject& object = box(name, position, size, parent);
    object.getComponent<BoxCollider>()->setTrigger(true);
    return object;
  }
  RigidBody& body(SceneObject& object, bool kinematic = false) {
    auto& rb = object.addComponent<RigidBody>();
    rb.setKinematic(kinematic);
    return rb;
  }
  Recorder& record(SceneObject& object, std::string label) {
    auto& r = object.addComponent<Recorder>();
    r.out = &events;
    r.label = std::move(label);
    return r;
  }
  // Frames of exactly one physics step each.
  void step(int frames = 1) {
    // Passing exactly fixedDeltaTime makes step counts and distances predictable: at 10 units a
    // second and 0.02 s, a step covers 0.2.
    for (int i = 0; i < frames; ++i) engine.frame(engine.time().fixedDeltaTime);
  }
  // The recorded lines that begin with `prefix`.
  std::vector<std::string> eventsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  // Compares whole lines, unlike eventsOf(), so "m end Wall" does not count "m end WallBlock".
  size_t countOf(const std::string& line) const {
    size_t n = 0;
    for (auto& e : events) n += e == line ? 1 : 0;
    return n;
  }

  Engine engine;
  PhysicsWorld* physics = nullptr;
  std::vector<std::string> events;
};

}  // namespace barn::physics_test
