/*
 * Joins a Box2D world, a ledger of touches and a scene sync behind one private struct, and answers
 * ray and box queries from that world. A step syncs the scene in, simulates, writes placements
 * back and then delivers notifications; component enable and disable calls go straight to the
 * sync. Layer rules sit in a table of 32 masks that the contact filter reads. Queries get from a
 * Box2D fixture to its collider through the record in the fixture's user data.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BodySync.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactLedger.h"
#include "platform/physics/Footprint.h"
#include "platform/physics/PhysicsRecords.h"

namespace barn {

namespace {
// Solver passes per step: more of them settle contacts and joints more exactly, at a higher cost.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

bool validLayer(int layer) {
  return layer >= 0 && layer < 32;
}
}  // namespace

// The Box2D world, the ledger of its touches and the sync that keeps it like the scene.
struct PhysicsWorld::Impl : b2ContactFilter {
  explicit Impl(Engine& engine) : world(b2Vec2(0, 0)), bodies(engine, world, ledger) {
    world.SetContactListener(&ledger);
    world.SetContactFilter(this);
    world.SetDestructionListener(&bodies);
    world.SetAllowSleeping(false);
    std::fill(std::begin(collides), std::end(collides), kAllLayers);
  }
  ~Impl() override {
    // The world goes last and must not call back into what went before it.
    world.SetDestructionListener(nullptr);
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Replaces Box2D's default test, so fixture categories, masks and groups have no say. Reading
  // one row is enough because setLayerCollision changes both.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    return (collides[recordOf(fa)->layer] & layerBit(recordOf(fb)->layer)) != 0;
  }

  void step(float dt) {
    ledger.beginStep();
    bodies.sync();
    // Ends reported from here through endSuspended belong to the step's notifications. The mode is
    // back to Immediate before delivery, so hooks that change the simulation run under the usual
    // mode.
    ledger.setEndMode(ContactLedger::EndMode::Step);
    world.Step(dt, kVelocityIterations, kPositionIterations);
    // Comes before delivery, so hooks read the placements this step produced.
    bodies.writeBack();
    ledger.endSuspended();
    ledger.setEndMode(ContactLedger::EndMode::Immediate);
    ledger.deliverStep();
    // Also sends the ends that an earlier syncTransforms left waiting.
    ledger.deliverImmediate();
  }

  // Declared in the order they need each other: the sync goes first, the world last.
  b2World world;
  ContactLedger ledger;
  BodySync bodies;
  uint32_t collides[32];
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const Component& component) {
  return component.engine().system<PhysicsWorld>();
}

void PhysicsWorld::physicsStep(float fixedDeltaTime) {
  impl_->step(fixedDeltaTime);
}

void PhysicsWorld::syncTransforms() {
  // Touches ended by the sync itself (a solid turned trigger) are told with the next step.
  impl_->bodies.sync();
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
  impl_->bodies.sceneUnloading(scene);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  // The layers index the table directly, so they are checked before it is touched.
  if (!validLayer(a) || !validLayer(b)) {
    log().errorf("Layer collision between {} and {} ignored: layers are 0 to 31", a, b);
    return;
  }
  uint32_t* collides = impl_->collides;
  // Both rows change together to keep the table symmetric: for layers 2 and 5, row 2 changes bit 5
  // and row 5 changes bit 2.
  if (collide) {
    collides[a] |= layerBit(b);
    collides[b] |= layerBit(a);
  } else {
    collides[a] &= ~layerBit(b);
    collides[b] &= ~layerBit(a);
  }
  // Box2D asks its filter when a pair is new or flagged for refiltering, so changing the table
  // alone would leave existing contacts as they were.
  impl_->bodies.refilterLayers(a, b);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (!validLayer(a) || !validLayer(b)) return false;
  return (impl_->collides[a] & layerBit(b)) != 0;
}

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool includeTriggers) {
  b2Vec2 d = planar(direction);
  float length = d.Length();
  // The negated comparisons also turn away NaN. A ray pointing straight up or down has no length
  // in the plane and meets nothing.
  if (!(length > 1e-6f) || !(maxDistance > 0) || !finite(planar(origin))) return false;
  maxDistance = std::min(maxDistance, kFarAway);
  d *= 1.0f / length;
  b2Vec2 p1 = planar(origin);
  b2Vec2 p2 = p1 + maxDistance * d;

  struct Callback : b2RayCastCallback {
    uint32_t mask = 0;
    bool triggers = false;
    b2Fixture* fixture = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
      // Returning -1 makes Box2D carry on as if this fixture were not there.
      if (!(mask & layerBit(recordOf(f)->layer)) || (f->IsSensor() && !triggers)) return -1.0f;
      fixture = f;
      point = p;
      normal = n;
      fraction = fr;
      // Clips the ray to this hit, so later reports can only be nearer and the last one stored is
      // the closest.
      return fr;
    }
  } callback;
  callback.mask = layerMask;
  callback.triggers = includeTriggers;
  impl_->world.RayCast(&callback, p1, p2);
  if (!callback.fixture) return false;
  ColliderRecord* rec = recordOf(callback.fixture);
  hit.collider = rec->collider;
  hit.object = rec->object;
  hit.rigidBody = rec->home->rigid;
  hit.point = Vector3(callback.point.x, origin.y, callback.point.y);
  hit.normal = Vector3(callback.normal.x, 0, callback.normal.y);
  // The fraction is of the capped range: 0.25 of a 10 unit ray gives 2.5.
  hit.distance = callback.fraction * maxDistance;
  return true;
}

bool PhysicsWorld::linecast(Vector3 from, Vector3 to, uint32_t layerMask, RaycastHit& hit,
                            bool includeTriggers) {
  Vector3 delta = to - from;
  // Measured in the plane, as raycast does: from (0,0,0) to (3,7,4) the range is 5, whatever the
  // height difference.
  float length = planar(delta).Length();
  return raycast(from, delta, length, layerMask, hit, includeTriggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vector3 center, Vector3 size, Quaternion rotation,
                                                uint32_t layerMask, bool includeTriggers) {
  std::vector<Collider*> found;
  // The query box's footprint, built like a collider's.
  b2Vec2 corners[8];
  // The three low bits of i pick the sides: i = 5 gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    Vector3 local((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                  (i & 4 ? 0.5f : -0.5f) * size.z);
    corners[i] = planar(center + rotation * local);
    if (!finite(corners[i])) return found;
  }
  b2PolygonShape shape;
  // A query box too flat for an outline becomes a thin rectangle, with half sides no smaller than
  // b2_linearSlop.
  if (!outlineShape(corners, shape))
    shape.SetAsBox(std::max(0.5f * std::fabs(size.x), b2_linearSlop),
                   std::max(0.5f * std::fabs(size.z), b2_linearSlop), planar(center), bodyAngleOf(rotation));
  // Must precede ComputeAABB and the overlap test, since both count the radius as part of the
  // shape.
  shape.m_radius = 0;
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  shape.ComputeAABB(&box, identity, 0);

  struct Callback : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* f) override {
      fixtures.push_back(f);
      return true;
    }
  } callback;
  // Gives only candidates whose bounds meet the query's; the exact shape test follows below.
  impl_->world.QueryAABB(&callback, box);
  for (b2Fixture* f : callback.fixtures) {
    ColliderRecord* rec = recordOf(f);
    if (!(layerMask & layerBit(rec->layer)) || (f->IsSensor() && !includeTriggers)) continue;
    if (!b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) continue;
    if (std::find(found.begin(), found.end(), rec->collider) == found.end()) found.push_back(rec->collider);
  }
  return found;
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->bodies.colliderCount();
}

size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.bodyCount();
}

void PhysicsWorld::colliderEnabled(Collider& collider) {
  impl_->bodies.colliderEnabled(collider);
}

void PhysicsWorld::colliderDisabled(Collider& collider) {
  impl_->bodies.colliderDisabled(collider);
}

void PhysicsWorld::bodyEnabled(RigidBody& body) {
  impl_->bodies.bodyEnabled(body);
}

void PhysicsWorld::bodyDisabled(RigidBody& body) {
  impl_->bodies.bodyDisabled(body);
}

void PhysicsWorld::jointEnabled(FixedJoint& joint) {
  impl_->bodies.jointEnabled(joint);
}

void PhysicsWorld::jointDisabled(FixedJoint& joint) {
  impl_->bodies.jointDisabled(joint);
}

// Null means either that the collider is not simulated or that it sits on a static body without a
// RigidBody.
RigidBody* PhysicsWorld::simulatedBodyOf(const Collider& collider) const {
  ColliderRecord* rec = impl_->bodies.find(collider);
  return rec ? rec->home->rigid : nullptr;
}

}  // namespace barn
