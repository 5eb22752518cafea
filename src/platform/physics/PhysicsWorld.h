#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/runtime/Engine.h"

namespace barn {

class Collider;
class RigidBody;
class FixedJoint;
class SceneObject;
class Component;

// The first collider a ray or line test met.
struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;   // the collider's object
  RigidBody* rigidBody = nullptr;  // the body it belongs to, nullptr for a static collider
  Vector3 point;                   // y is the height of the ray's origin
  Vector3 normal;                  // in the x,z plane, pointing back at the ray
  float distance = 0;              // along the ray, in the x,z plane
};

// Layer masks: bit n stands for layer n.
constexpr uint32_t layerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// Physics of the level plane on Box2D. Add it once with engine.addSystem<PhysicsWorld>(engine).
//
// Height. The game is seen from above and moves in the x,z plane, which is Box2D's x,y;
// there is no gravity. Every collider is a column standing on its footprint (its box as
// seen from above), endless in height: two colliders at different heights still touch.
// That suits this game: the tiles the animal slides over carry no solid collider. The height
// (y) of bodies, velocities and ray origins is kept as it is, never simulated. Rays and lines
// are tested in the plane, ignoring the y of their direction.
//
// Each physics step, in order:
//   1. Box2D is brought up to date with the scene: colliders, bodies and joints that appeared
//      or were enabled since the last step are added; a collider or body moved by code (its
//      transform or an ancestor's changed) is placed anew (a teleport, velocity kept); so are
//      changed sizes, centres, trigger flags, layers and body settings. A collider under a
//      moving or turning parent therefore follows it, and a body parented to a box moved by
//      code rides it. A body below another simulated body is carried by it the same way.
//   2. Box2D steps with the engine's fixed step.
//   3. Dynamic and kinematic bodies moved by the step write their placement back to their
//      transforms (the height stays; rotation only turns about y, and not at all when
//      frozen).
//   4. The step's notifications are delivered, when bodies may be changed again: contact
//      begin and end for pairs of solid colliders, trigger enter and exit once per overlap
//      (a trigger gives no contact), then trigger stay for every overlap that began in an
//      earlier step. They go to every active and enabled component of the collider's own
//      object and, if it differs, of its body's object.
// Taking a collider away (disabled, its object deactivated or destroyed) removes it at once
// and delivers the end and exit notifications of what it touched right then (in the order
// those touches began), while both sides can still be read. The objects of an unloading
// scene leave without notifications.
//
// Solids have no friction and no restitution: a body sliding into a wall stops dead, its
// velocity into the wall becoming zero, a hair short of the wall (solids touch once their
// boxes are within about 0.02 of each other). Contacts need at least one dynamic body: two
// static or kinematic colliders never notify each other. Sleeping is off, so a resting body
// notices a collider moved onto it.
//
// Contact::relativeVelocity is this side's velocity minus the other's at the contact; the
// point's height is that of this side's object.
//
// Notifications go out in the order they happened, never in an order of memory addresses: the
// touches of one step in the order Box2D found them, which follows the order the components
// came into the simulation. The same scene and input give the same notifications on every run.
//
// Queries see the colliders where the last physics step placed them (or syncTransforms()).
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void physicsStep(float fixedDeltaTime) override;
  void sceneUnloading(Scene& scene) override;

  // Whether colliders on layers a and b meet (contacts and triggers). All pairs do at first.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // The first collider on a layer in `layerMask` that the ray meets within maxDistance.
  // Triggers count only with includeTriggers. A ray starting inside a collider does not
  // meet that collider.
  bool raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               bool includeTriggers = false);
  // The first collider on the segment from `from` to `to`.
  bool linecast(Vector3 from, Vector3 to, uint32_t layerMask, RaycastHit& hit, bool includeTriggers = false);
  // Every collider overlapping the box (centre, full size, rotation), in no special order.
  std::vector<Collider*> overlapBox(Vector3 center, Vector3 size, Quaternion rotation, uint32_t layerMask,
                                    bool includeTriggers = false);

  // Brings Box2D up to date with the scene now (step 1 above) without simulating.
  void syncTransforms();

  // How many colliders and bodies are simulated now (static colliders share a body per object).
  size_t colliderCount() const;
  size_t bodyCount() const;

  // --- Called by the physics components ---
  // The world of the component's engine, if it has one.
  static PhysicsWorld* of(const Component& component);
  void colliderEnabled(Collider& collider);
  void colliderDisabled(Collider& collider);
  void bodyEnabled(RigidBody& body);
  void bodyDisabled(RigidBody& body);
  void jointEnabled(FixedJoint& joint);
  void jointDisabled(FixedJoint& joint);
  // The body a collider belongs to in the simulation, if it is simulated now.
  RigidBody* simulatedBodyOf(const Collider& collider) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace barn
