#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/ContactLedger.h"
#include "platform/physics/PhysicsRecords.h"

namespace barn {

class Collider;
class Engine;
class FixedJoint;
class RigidBody;
class Scene;
class SceneObject;

// Keeps Box2D's bodies, fixtures and joints in step with the scene's physics components: makes
// them for components that appear, places them anew when code moves or reshapes what they
// stand for, takes them away with their components, and writes the simulated placement back
// to the transforms.
//
// Each simulated RigidBody has a Box2D body; the colliders on its object and below it that have
// no nearer body of their own are its fixtures. The colliders of an object without a body share
// one static Box2D body per object.
//
// Order. Records are kept in the order they were made (the order the components came into the
// simulation), and Box2D is always called in that order, so its internal order (contact
// discovery, the solver) follows the scene and never the memory layout.
class BodySync : public b2DestructionListener {
 public:
  BodySync(Engine& engine, b2World& world, ContactLedger& ledger);
  ~BodySync() override;
  BodySync(const BodySync&) = delete;
  BodySync& operator=(const BodySync&) = delete;

  // Brings Box2D up to date with the scene (new, changed, moved and vanished components).
  void sync();
  // Dynamic and kinematic bodies moved by the step write their placement to their transforms.
  void writeBack();
  // Takes away everything of an unloading scene, without notifications.
  void sceneUnloading(Scene& scene);

  void colliderEnabled(Collider& collider);
  void colliderDisabled(Collider& collider);
  void bodyEnabled(RigidBody& body);
  void bodyDisabled(RigidBody& body);
  void jointEnabled(FixedJoint& joint);
  void jointDisabled(FixedJoint& joint);
  // Colliders on either layer are filtered anew (the layer matrix changed).
  void refilterLayers(int a, int b);

  ColliderRecord* find(const Collider& collider) const;
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }

  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}

 private:
  using EndMode = ContactLedger::EndMode;

  BodyRecord* findBody(const SceneObject& object) const;
  BodyRecord* findRigid(const RigidBody& body) const;

  // Bodies
  void placeRecord(BodyRecord& rec);
  void applyMass(BodyRecord& rec);
  BodyRecord& createBody(SceneObject& object, RigidBody* rigid);
  void destroyBody(BodyRecord& rec);
  void emptyBody(BodyRecord& rec, EndMode activeMode, EndMode goneMode);
  BodyRecord& ensureRigid(RigidBody& body);
  void teleport(BodyRecord& rec);
  void syncBody(BodyRecord& rec);

  // Colliders
  void buildFixture(ColliderRecord& rec);
  void addCollider(Collider& collider);
  void removeCollider(ColliderRecord& rec, EndMode mode);
  bool syncCollider(ColliderRecord& rec, bool& reshaped);

  // Joints
  void addJoint(FixedJoint& joint);
  void removeJoint(size_t index);
  void syncJoints();

  void scan(SceneObject& object);
  void processPending();
  void dropVanished();

  Engine& engine_;
  b2World& world_;
  ContactLedger& ledger_;
  b2Body* ground_ = nullptr;  // where a joint without a connected body holds fast
  // In the order they were made; the indexes are only looked up, never iterated.
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::unordered_map<const Collider*, ColliderRecord*> colliderIndex_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::unordered_map<const SceneObject*, BodyRecord*> bodyIndex_;
  std::vector<JointRecord> joints_;
  std::vector<Ref<Collider>> pendingColliders_;
  std::vector<Ref<RigidBody>> pendingBodies_;
  bool scanned_ = false;
};

}  // namespace barn
