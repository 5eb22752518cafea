#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"

namespace barn {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFarAway = 1.0e6f;

b2Vec2 planar(Vector3 v) {
  return {v.x, v.z};
}

// The turn about y of a rotation, in radians (yaw +90 degrees turns +z to +x).
float yawOf(Quaternion q) {
  Vector3 f = q * Vector3::forward();
  if (f.x * f.x + f.z * f.z > 1e-8f) return std::atan2(f.x, f.z);
  Vector3 r = q * Vector3::right();
  return std::atan2(-r.z, r.x);
}

// Box2D turns counter-clockwise in its x,y; seen as x,z that is the opposite of yaw.
float bodyAngleOf(Quaternion q) {
  return -yawOf(q);
}

bool finite(b2Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// The nearest enabled body on this object or above it.
RigidBody* nearestBody(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->isActiveAndEnabled()) return body;
  return nullptr;
}

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (counter-clockwise) of up to 8 points, dropping points closer than Box2D welds.
int convexHull(b2Vec2* points, int n, b2Vec2* hull) {
  std::sort(points, points + n, [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  b2Vec2 work[2 * b2_maxPolygonVertices + 2];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && cross(work[k - 2], work[k - 1], points[i]) <= 0) --k;
    work[k++] = points[i];
  }
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(work[k - 2], work[k - 1], points[i]) <= 0) --k;
    work[k++] = points[i];
  }
  int count = 0;
  const float weld = 4.0f * b2_linearSlop * b2_linearSlop;
  for (int i = 0; i < k - 1 && count < b2_maxPolygonVertices; ++i) {
    if (count > 0 && b2DistanceSquared(work[i], hull[count - 1]) < weld) continue;
    hull[count++] = work[i];
  }
  while (count > 1 && b2DistanceSquared(hull[count - 1], hull[0]) < weld) --count;
  return count;
}

float polygonArea(const b2Vec2* p, int n) {
  float area = 0;
  for (int i = 0; i < n; ++i) area += b2Cross(p[i], p[(i + 1) % n]);
  return 0.5f * area;
}

// The footprint of a box (centre and full size in the space of `transform`) seen from above,
// expressed in `frame`. Tilted boxes give their true outline (up to six corners).
void footprintShape(const Transform& transform, Vector3 center, Vector3 size, const b2Transform& frame,
                    bool trigger, b2PolygonShape& shape) {
  b2Vec2 corners[8];
  bool ok = true;
  for (int i = 0; i < 8; ++i) {
    Vector3 local = center + Vector3((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                     (i & 4 ? 0.5f : -0.5f) * size.z);
    corners[i] = b2MulT(frame, planar(transform.transformPoint(local)));
    ok = ok && finite(corners[i]);
  }
  b2Vec2 hull[b2_maxPolygonVertices];
  int count = ok ? convexHull(corners, 8, hull) : 0;
  if (count >= 3 && polygonArea(hull, count) > 1e-6f) {
    shape.Set(hull, count);
  } else {
    // A flat or empty box: a sliver as thin as the simulation can hold, around its outline.
    b2Vec2 lo(kFarAway, kFarAway), hi(-kFarAway, -kFarAway);
    for (b2Vec2 c : corners)
      if (finite(c)) {
        lo = b2Min(lo, c);
        hi = b2Max(hi, c);
      }
    if (lo.x > hi.x) lo = hi = b2Vec2(0, 0);
    float hx = std::max(0.5f * (hi.x - lo.x), b2_linearSlop);
    float hy = std::max(0.5f * (hi.y - lo.y), b2_linearSlop);
    shape.SetAsBox(hx, hy, 0.5f * (lo + hi), 0);
  }
  // Triggers test plain overlap of the box itself, without the solver's skin.
  if (trigger) shape.m_radius = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  struct BodyRec;

  struct ColliderRec {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    SceneObject* object = nullptr;
    BodyRec* home = nullptr;
    b2Fixture* fixture = nullptr;
    uint64_t chainVersion = 0;
    SceneObject* parent = nullptr;
    Vector3 center, size;
    bool trigger = false;
    int layer = 0;
  };

  struct BodyRec {
    SceneObject* object = nullptr;
    Ref<SceneObject> objectRef;
    RigidBody* rigid = nullptr;  // nullptr: the static body of an object's colliders
    Ref<RigidBody> rigidRef;
    b2Body* body = nullptr;
    std::vector<ColliderRec*> colliders;
    uint64_t chainVersion = 0;
    SceneObject* parent = nullptr;
    bool underBody = false;  // a simulated body is above it: it is carried along
    bool placedThisSync = false;
    b2Vec2 syncedPosition;
    float syncedAngle = 0;
    Vector3 syncedWorldPosition;
    Quaternion syncedWorldRotation;
    bool kinematic = false, freeze = true;
    float mass = 1;
  };

  struct JointRec {
    FixedJoint* component = nullptr;
    Ref<FixedJoint> ref;
    b2Joint* joint = nullptr;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
  };

  // One side of a touching pair, as its notifications need it.
  struct Side {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    Ref<SceneObject> object;
    Ref<SceneObject> bodyObject;
    Contact contact;
  };

  struct PairKey {
    const Collider* a;
    const Collider* b;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    size_t operator()(const PairKey& k) const {
      return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
  };
  struct Pair {
    uint64_t serial = 0;
    bool trigger = false;
    bool delivered = false;
    bool suspended = false;  // its Box2D contact went away for an internal rebuild
    uint64_t beganStep = 0;
    Side a, b;
  };

  enum class Kind { Begin, End, Stay };
  struct Event {
    Kind kind;
    bool trigger;
    bool delivered;  // for an end: whether its begin was delivered
    PairKey key;
    uint64_t serial;
    Side a, b;
  };

  // Where the end of a contact that Box2D reports goes.
  enum class EndMode { Step, Immediate, Quiet, Silent };

  explicit Impl() : world(b2Vec2(0, 0)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    world.SetAllowSleeping(false);
    b2BodyDef def;
    ground = world.CreateBody(&def);
    for (auto& row : collides) row = kAllLayers;
  }

  ~Impl() override {
    for (auto& rec : bodies)
      if (rec->rigid && rec->rigidRef) rec->rigid->body_ = nullptr;
    for (auto& j : joints)
      if (j.ref) j.component->joint_ = nullptr;
  }

  b2World world;
  b2Body* ground = nullptr;
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const Collider*, ColliderRec*> colliderIndex;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const SceneObject*, BodyRec*> bodyIndex;
  std::vector<JointRec> joints;
  std::vector<Ref<Collider>> pendingColliders;
  std::vector<Ref<RigidBody>> pendingBodies;
  std::unordered_map<PairKey, Pair, PairHash> pairs;
  std::vector<Event> stepEvents;
  std::vector<Event> immediateEvents;
  EndMode endMode = EndMode::Immediate;
  uint32_t collides[32];
  uint64_t nextSerial = 1;
  uint64_t stepIndex = 0;
  bool scanned = false;

  // --- Lookup ---

  static ColliderRec* recOf(b2Fixture* fixture) {
    return reinterpret_cast<ColliderRec*>(fixture->GetUserData().pointer);
  }
  ColliderRec* find(const Collider& c) const {
    auto it = colliderIndex.find(&c);
    return it == colliderIndex.end() ? nullptr : it->second;
  }
  BodyRec* findBody(const SceneObject& object) const {
    auto it = bodyIndex.find(&object);
    return it == bodyIndex.end() ? nullptr : it->second;
  }
  BodyRec* findRigid(const RigidBody& body) const {
    BodyRec* rec = findBody(body.object());
    return rec && rec->rigid == &body ? rec : nullptr;
  }

  // --- Box2D callbacks ---

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    ColliderRec* a = recOf(fa);
    ColliderRec* b = recOf(fb);
    return (collides[a->layer] & layerBit(b->layer)) != 0;
  }

  void SayGoodbye(b2Joint* joint) override {
    for (auto& j : joints)
      if (j.joint == joint) {
        j.joint = nullptr;
        if (j.ref) j.component->joint_ = nullptr;
      }
  }
  void SayGoodbye(b2Fixture*) override {}

  Side sideOf(ColliderRec& rec) const {
    Side side;
    side.collider = rec.collider;
    side.ref = rec.ref;
    side.object = Ref<SceneObject>(rec.object);
    side.bodyObject = Ref<SceneObject>(rec.home->object);
    return side;
  }

  static PairKey keyOf(const Collider* a, const Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

  void fillContacts(b2Contact* contact, Pair& pair) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    int points = contact->GetManifold()->pointCount;
    b2Vec2 p = points == 2   ? 0.5f * (manifold.points[0] + manifold.points[1])
               : points == 1 ? manifold.points[0]
                             : 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
    b2Vec2 normal = points > 0 ? manifold.normal : b2Vec2(0, 0);
    b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
    b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
    auto fill = [&](Side& own, const Side& other, b2Vec2 n, b2Vec2 relative) {
      own.contact.other = other.object.get();
      own.contact.otherCollider = other.collider;
      own.contact.ownCollider = own.collider;
      float height = own.object ? own.object->transform().position().y : 0;
      own.contact.point = Vector3(p.x, height, p.y);
      own.contact.normal = Vector3(n.x, 0, n.y);
      own.contact.relativeVelocity = Vector3(relative.x, 0, relative.y);
    };
    fill(pair.a, pair.b, normal, va - vb);
    fill(pair.b, pair.a, -normal, vb - va);
  }

  void BeginContact(b2Contact* contact) override {
    ColliderRec* a = recOf(contact->GetFixtureA());
    ColliderRec* b = recOf(contact->GetFixtureB());
    PairKey key = keyOf(a->collider, b->collider);
    bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    auto it = pairs.find(key);
    if (it != pairs.end()) {
      if (it->second.suspended && it->second.trigger == trigger) {
        // The same two colliders touching again after a rebuild: nothing to tell.
        Pair& pair = it->second;
        pair.suspended = false;
        pair.a = sideOf(*a);
        pair.b = sideOf(*b);
        if (!trigger) fillContacts(contact, pair);
        return;
      }
      if (!it->second.suspended) return;
      // A rebuild turned a solid into a trigger or back: the old touch ends, a new one begins.
      endPair(it, EndMode::Step);
    }
    Pair pair;
    pair.serial = nextSerial++;
    pair.trigger = trigger;
    pair.beganStep = stepIndex;
    pair.a = sideOf(*a);
    pair.b = sideOf(*b);
    if (!trigger) fillContacts(contact, pair);
    stepEvents.push_back({Kind::Begin, trigger, false, key, pair.serial, pair.a, pair.b});
    pairs.emplace(key, std::move(pair));
  }

  void EndContact(b2Contact* contact) override {
    ColliderRec* a = recOf(contact->GetFixtureA());
    ColliderRec* b = recOf(contact->GetFixtureB());
    auto it = pairs.find(keyOf(a->collider, b->collider));
    if (it == pairs.end() || it->second.suspended) return;
    if (endMode == EndMode::Quiet) {
      it->second.suspended = true;
      return;
    }
    endPair(it, endMode);
  }

  void endPair(std::unordered_map<PairKey, Pair, PairHash>::iterator it, EndMode mode) {
    Pair& pair = it->second;
    if (mode == EndMode::Step || mode == EndMode::Immediate) {
      Event e{Kind::End, pair.trigger, pair.delivered, it->first, pair.serial, pair.a, pair.b};
      (mode == EndMode::Step ? stepEvents : immediateEvents).push_back(std::move(e));
    }
    pairs.erase(it);
  }

  // Ends the pairs of a collider that Box2D no longer knows of (suspended ones).
  void endPairsOf(const Collider* collider, EndMode mode) {
    for (auto it = pairs.begin(); it != pairs.end();) {
      auto next = std::next(it);
      if (it->first.a == collider || it->first.b == collider) endPair(it, mode);
      it = next;
    }
  }

  // --- Delivery ---

  bool pairCurrent(const PairKey& key, uint64_t serial) const {
    auto it = pairs.find(key);
    return it != pairs.end() && it->second.serial == serial && !it->second.suspended;
  }

  void deliverTo(const Event& e, const Side& own, const Side& other) {
    SceneObject* targets[2] = {own.object.get(), own.bodyObject.get()};
    if (targets[1] == targets[0]) targets[1] = nullptr;
    for (SceneObject* target : targets) {
      if (!target || !target->activeInHierarchy()) continue;
      for (size_t i = 0; i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        switch (e.kind) {
          case Kind::Begin:
            if (e.trigger)
              c->onTriggerEnter(*other.collider);
            else
              c->onContactBegin(own.contact);
            break;
          case Kind::Stay:
            c->onTriggerStay(*other.collider);
            break;
          case Kind::End:
            if (e.trigger)
              c->onTriggerExit(*other.collider);
            else
              c->onContactEnd(own.contact);
            break;
        }
      }
    }
  }

  // A begin (or stay) still current when its turn comes is told to every component of both
  // sides, even when one of them ends the touch meanwhile (the animal dying switches its boxes
  // off): the other side must hear of a touch that happened. The end then follows.
  void deliver(const Event& e) {
    if (e.kind == Kind::Begin) {
      auto it = pairs.find(e.key);
      if (it == pairs.end() || it->second.serial != e.serial || it->second.suspended) return;
      it->second.delivered = true;
    } else if (e.kind == Kind::Stay) {
      if (!pairCurrent(e.key, e.serial)) return;
    } else if (!e.delivered) {
      return;
    }
    deliverTo(e, e.a, e.b);
    deliverTo(e, e.b, e.a);
  }

  void deliverImmediate() {
    while (!immediateEvents.empty()) {
      std::vector<Event> batch = std::exchange(immediateEvents, {});
      for (const Event& e : batch) deliver(e);
    }
  }

  void deliverStep() {
    std::vector<Event> batch = std::exchange(stepEvents, {});
    for (const Event& e : batch) deliver(e);
    // Trigger stay for every overlap that began in an earlier step, oldest first.
    std::vector<Event> stays;
    for (auto& [key, pair] : pairs)
      if (pair.trigger && pair.delivered && !pair.suspended && pair.beganStep < stepIndex)
        stays.push_back({Kind::Stay, true, true, key, pair.serial, pair.a, pair.b});
    std::sort(stays.begin(), stays.end(), [](const Event& x, const Event& y) { return x.serial < y.serial; });
    for (const Event& e : stays) deliver(e);
    // Notifications raised by the handlers for the step itself (a solid turned trigger...) wait
    // for the next step; those of colliders taken away went out at once.
  }

  // --- Bodies ---

  void placeRecord(BodyRec& rec) {
    rec.syncedPosition = rec.body->GetPosition();
    rec.syncedAngle = rec.body->GetAngle();
    const Transform& t = rec.object->transform();
    rec.syncedWorldPosition = t.position();
    rec.syncedWorldRotation = t.rotation();
    rec.chainVersion = t.chainVersion();
    rec.parent = rec.object->parent();
    rec.underBody = false;
    for (SceneObject* o = rec.parent; o && !rec.underBody; o = o->parent())
      if (BodyRec* above = findBody(*o); above && above->rigid) rec.underBody = true;
  }

  void applyMass(BodyRec& rec) {
    if (!rec.rigid || rec.body->GetType() != b2_dynamicBody) return;
    float mass = rec.mass;
    b2MassData data;
    rec.body->GetMassData(&data);
    if (data.mass > 0) {
      float factor = mass / data.mass;
      data.I *= factor;
    }
    data.mass = mass;
    rec.body->SetMassData(&data);
  }

  float checkedMass(RigidBody& body) {
    float mass = body.mass_;
    if (!(mass > 0) || !std::isfinite(mass)) {
      log().errorf("The RigidBody of '{}' has mass {}, which is not positive; it is simulated with mass 1",
                   body.object().path(), mass);
      body.mass_ = 1;
      mass = 1;
    }
    return mass;
  }

  BodyRec& createBody(SceneObject& object, RigidBody* rigid) {
    auto rec = std::make_unique<BodyRec>();
    rec->object = &object;
    rec->objectRef = Ref<SceneObject>(&object);
    rec->rigid = rigid;
    rec->rigidRef = Ref<RigidBody>(rigid);
    const Transform& t = object.transform();
    b2BodyDef def;
    def.position = planar(t.position());
    def.angle = bodyAngleOf(t.rotation());
    if (!finite(def.position) || !std::isfinite(def.angle)) {
      log().errorf("'{}' is placed at a position that is not a number; its physics starts at the origin",
                   object.path());
      def.position.SetZero();
      def.angle = 0;
    }
    def.allowSleep = false;
    if (rigid) {
      rec->kinematic = rigid->isKinematic_;
      rec->freeze = rigid->freezeRotation_;
      rec->mass = checkedMass(*rigid);
      def.type = rec->kinematic ? b2_kinematicBody : b2_dynamicBody;
      def.fixedRotation = rec->freeze;
      if (!rec->kinematic) def.linearVelocity = planar(rigid->velocity_);
    } else {
      def.type = b2_staticBody;
    }
    rec->body = world.CreateBody(&def);
    if (rigid) rigid->body_ = rec->body;
    BodyRec& ref = *rec;
    bodyIndex[&object] = rec.get();
    bodies.push_back(std::move(rec));
    placeRecord(ref);
    applyMass(ref);
    return ref;
  }

  void destroyBody(BodyRec& rec) {
    if (rec.rigid && rec.rigidRef) {
      if (rec.body->GetType() == b2_dynamicBody) {
        b2Vec2 v = rec.body->GetLinearVelocity();
        rec.rigid->velocity_.x = v.x;
        rec.rigid->velocity_.z = v.y;
      }
      rec.rigid->body_ = nullptr;
    }
    world.DestroyBody(rec.body);
    bodyIndex.erase(rec.object);
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == &rec; });
    if (it != bodies.end()) {
      std::swap(*it, bodies.back());
      bodies.pop_back();
    }
  }

  // Takes every collider off a body (ending their touches as `mode` says); the ones still
  // active wait to be placed again.
  void emptyBody(BodyRec& rec, EndMode activeMode, EndMode goneMode) {
    std::vector<ColliderRec*> list = rec.colliders;
    for (ColliderRec* c : list) {
      bool stays = c->ref && c->collider->isActiveAndEnabled();
      Collider* collider = c->collider;
      removeCollider(*c, stays ? activeMode : goneMode);
      if (stays) pendingColliders.emplace_back(collider);
    }
  }

  BodyRec& ensureRigid(RigidBody& body) {
    if (BodyRec* rec = findRigid(body)) return *rec;
    if (BodyRec* other = findBody(body.object())) {
      if (other->rigid && other->rigidRef && other->rigid->isActiveAndEnabled()) {
        log().errorf("'{}' has more than one RigidBody; only the first is simulated", body.object().path());
        return *other;
      }
      // The object's colliders were static (or held by a body now gone): rebuild them on this one.
      emptyBody(*other, EndMode::Quiet, EndMode::Immediate);
      if (findBody(body.object()) == other) destroyBody(*other);
    }
    BodyRec& rec = createBody(body.object(), &body);
    // Colliders below that belonged to a body further up, or were static, move to this one.
    std::vector<Collider*> below;
    body.object().getComponentsInChildren<Collider>(below);
    for (Collider* c : below)
      if (ColliderRec* crec = find(*c); crec && crec->home != &rec && nearestBody(*crec->object) == &body) {
        removeCollider(*crec, EndMode::Quiet);
        pendingColliders.emplace_back(c);
      }
    return rec;
  }

  // --- Colliders ---

  void buildFixture(ColliderRec& rec) {
    b2PolygonShape shape;
    footprintShape(rec.object->transform(), rec.center, rec.size, rec.home->body->GetTransform(), rec.trigger,
                   shape);
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = 0;
    def.restitution = 0;
    def.density = rec.trigger ? 0.0f : 1.0f;
    def.isSensor = rec.trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
    rec.fixture = rec.home->body->CreateFixture(&def);
    applyMass(*rec.home);
  }

  void readCollider(ColliderRec& rec) {
    rec.collider->localBox(rec.center, rec.size);
    rec.trigger = rec.collider->isTrigger();
    rec.layer = rec.object->layer();
    rec.chainVersion = rec.object->transform().chainVersion();
    rec.parent = rec.object->parent();
  }

  void addCollider(Collider& collider) {
    if (find(collider)) return;
    RigidBody* rigid = nearestBody(collider.object());
    BodyRec* home = rigid ? &ensureRigid(*rigid) : findBody(collider.object());
    if (!home) home = &createBody(collider.object(), nullptr);
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &collider;
    rec->ref = Ref<Collider>(&collider);
    rec->object = &collider.object();
    rec->home = home;
    readCollider(*rec);
    ColliderRec& ref = *rec;
    colliderIndex[&collider] = rec.get();
    colliders.push_back(std::move(rec));
    home->colliders.push_back(&ref);
    buildFixture(ref);
  }

  void removeCollider(ColliderRec& rec, EndMode mode) {
    const Collider* collider = rec.collider;
    BodyRec* home = rec.home;
    if (rec.fixture) {
      EndMode saved = std::exchange(endMode, mode);
      home->body->DestroyFixture(rec.fixture);
      endMode = saved;
      rec.fixture = nullptr;
    }
    if (mode != EndMode::Quiet) endPairsOf(collider, mode);
    std::erase(home->colliders, &rec);
    colliderIndex.erase(collider);
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == &rec; });
    if (it != colliders.end()) {
      std::swap(*it, colliders.back());
      colliders.pop_back();
    }
    if (home->colliders.empty() && !home->rigid)
      destroyBody(*home);
    else
      applyMass(*home);
  }

  // --- Bringing Box2D up to date ---

  void scan(SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* collider = dynamic_cast<Collider*>(c.get())) pendingColliders.emplace_back(collider);
      if (auto* body = dynamic_cast<RigidBody*>(c.get())) pendingBodies.emplace_back(body);
      if (auto* joint = dynamic_cast<FixedJoint*>(c.get())) addJoint(*joint);
    }
    for (auto& child : object.children()) scan(*child);
  }

  void addJoint(FixedJoint& joint) {
    for (auto& j : joints)
      if (j.component == &joint) return;
    JointRec rec;
    rec.component = &joint;
    rec.ref = Ref<FixedJoint>(&joint);
    joints.push_back(rec);
  }

  void removeJoint(size_t index) {
    JointRec& j = joints[index];
    if (j.joint) world.DestroyJoint(j.joint);
    if (j.ref) j.component->joint_ = nullptr;
    joints.erase(joints.begin() + static_cast<std::ptrdiff_t>(index));
  }

  void processPending() {
    std::vector<Ref<RigidBody>> newBodies = std::exchange(pendingBodies, {});
    for (auto& ref : newBodies)
      if (RigidBody* body = ref.get(); body && body->isActiveAndEnabled()) ensureRigid(*body);
    // Placing colliders may queue more (a body taking over colliders below it).
    for (int round = 0; round < 4 && !pendingColliders.empty(); ++round) {
      std::vector<Ref<Collider>> newColliders = std::exchange(pendingColliders, {});
      for (auto& ref : newColliders)
        if (Collider* c = ref.get(); c && c->isActiveAndEnabled()) addCollider(*c);
    }
  }

  void teleport(BodyRec& rec) {
    const Transform& t = rec.object->transform();
    b2Vec2 position = planar(t.position());
    float angle = bodyAngleOf(t.rotation());
    if (finite(position) && std::isfinite(angle)) rec.body->SetTransform(position, angle);
    rec.placedThisSync = true;
    placeRecord(rec);
  }

  void syncBody(BodyRec& rec) {
    rec.placedThisSync = false;
    const Transform& t = rec.object->transform();
    bool moved = t.chainVersion() != rec.chainVersion || rec.object->parent() != rec.parent;
    if (!moved && rec.underBody)
      moved = !samePosition(t.position(), rec.syncedWorldPosition) ||
              std::fabs(Quaternion::dot(t.rotation(), rec.syncedWorldRotation)) < 0.9999999f;
    if (moved) teleport(rec);
    if (!rec.rigid) return;
    RigidBody& rb = *rec.rigid;
    if (rb.isKinematic_ != rec.kinematic) {
      rec.kinematic = rb.isKinematic_;
      EndMode saved = std::exchange(endMode, EndMode::Quiet);
      if (rec.kinematic) {
        b2Vec2 v = rec.body->GetLinearVelocity();
        rb.velocity_.x = v.x;
        rb.velocity_.z = v.y;
        rec.body->SetType(b2_kinematicBody);
        rec.body->SetLinearVelocity(b2Vec2(0, 0));
        rec.body->SetAngularVelocity(0);
      } else {
        rec.body->SetType(b2_dynamicBody);
        rec.body->SetLinearVelocity(planar(rb.velocity_));
      }
      endMode = saved;
      // Let Box2D look for the touches again within the coming step.
      rec.body->SetTransform(rec.body->GetPosition(), rec.body->GetAngle());
      applyMass(rec);
    }
    if (rb.freezeRotation_ != rec.freeze) {
      rec.freeze = rb.freezeRotation_;
      rec.body->SetFixedRotation(rec.freeze);
      applyMass(rec);
    }
    if (rb.mass_ != rec.mass) {
      rec.mass = checkedMass(rb);
      applyMass(rec);
    }
  }

  // Returns false when the collider must move to another body.
  bool syncCollider(ColliderRec& rec, bool& reshaped) {
    const Transform& t = rec.object->transform();
    // A collider on its body's own object moved exactly when the body did.
    uint64_t version = rec.object == rec.home->object ? rec.home->chainVersion : t.chainVersion();
    bool moved = version != rec.chainVersion || rec.object->parent() != rec.parent;
    if (moved) {
      RigidBody* rigid = nearestBody(*rec.object);
      SceneObject* expected = rigid ? &rigid->object() : rec.object;
      if (expected != rec.home->object || rec.home->rigid != rigid) return false;
    }
    Vector3 center, size;
    rec.collider->localBox(center, size);
    if (rec.collider->isTrigger() != rec.trigger) {
      // A solid turned trigger (or back) is a new collider as far as touches go.
      readCollider(rec);
      EndMode saved = std::exchange(endMode, EndMode::Step);
      rec.home->body->DestroyFixture(rec.fixture);
      endMode = saved;
      buildFixture(rec);
      return true;
    }
    if (rec.object->layer() != rec.layer) {
      rec.layer = rec.object->layer();
      rec.fixture->Refilter();
    }
    if (moved || rec.home->placedThisSync || !(center == rec.center) || !(size == rec.size)) {
      rec.center = center;
      rec.size = size;
      rec.chainVersion = version;
      rec.parent = rec.object->parent();
      auto* shape = static_cast<b2PolygonShape*>(rec.fixture->GetShape());
      footprintShape(t, center, size, rec.home->body->GetTransform(), rec.trigger, *shape);
      reshaped = true;
    }
    return true;
  }

  void syncJoints() {
    for (size_t i = 0; i < joints.size(); ++i) {
      JointRec& j = joints[i];
      if (!j.ref) {
        removeJoint(i--);
        continue;
      }
      RigidBody* own = j.component->getComponent<RigidBody>();
      BodyRec* ownRec = own && own->isActiveAndEnabled() ? findRigid(*own) : nullptr;
      RigidBody* other = j.component->connectedBody.get();
      BodyRec* otherRec = other && other->isActiveAndEnabled() ? findRigid(*other) : nullptr;
      b2Body* a = ownRec ? ownRec->body : nullptr;
      b2Body* b = other ? (otherRec ? otherRec->body : nullptr) : ground;
      if (j.joint && (j.a != a || j.b != b)) {
        world.DestroyJoint(j.joint);
        j.joint = nullptr;
        j.component->joint_ = nullptr;
      }
      if (!j.joint && a && b && a != b) {
        b2WeldJointDef def;
        def.Initialize(a, b, a->GetPosition());
        def.collideConnected = false;
        j.joint = world.CreateJoint(&def);
        j.a = a;
        j.b = b;
        j.component->joint_ = j.joint;
      }
    }
  }

  void sync() {
    if (!scanned) {
      scanned = true;
      if (Engine* engine = Engine::currentOrNull()) {
        for (auto& root : engine->activeScene().roots()) scan(*root);
        for (auto& root : engine->persistentScene().roots()) scan(*root);
      }
    }
    EndMode saved = std::exchange(endMode, EndMode::Step);
    // Records whose component vanished without telling (never expected) leave quietly.
    for (size_t i = colliders.size(); i-- > 0;)
      if (!colliders[i]->ref) removeCollider(*colliders[i], EndMode::Silent);
    for (size_t i = bodies.size(); i-- > 0;)
      if (BodyRec* rec = bodies[i].get(); rec->rigid && !rec->rigidRef) {
        emptyBody(*rec, EndMode::Quiet, EndMode::Silent);
        if (findBody(*rec->object) == rec) destroyBody(*rec);
      }
    processPending();
    for (auto& rec : bodies) syncBody(*rec);
    std::vector<Collider*> rehome;
    std::vector<BodyRec*> reshaped;
    for (auto& rec : colliders) {
      bool changed = false;
      if (!syncCollider(*rec, changed))
        rehome.push_back(rec->collider);
      else if (changed)
        reshaped.push_back(rec->home);
    }
    for (Collider* c : rehome) {
      if (ColliderRec* rec = find(*c)) removeCollider(*rec, EndMode::Quiet);
      addCollider(*c);
    }
    std::sort(reshaped.begin(), reshaped.end());
    reshaped.erase(std::unique(reshaped.begin(), reshaped.end()), reshaped.end());
    for (BodyRec* rec : reshaped) {
      // Box2D refreshes a body's fixtures in the broad phase when it is placed.
      rec->body->SetTransform(rec->body->GetPosition(), rec->body->GetAngle());
      applyMass(*rec);
    }
    syncJoints();
    endMode = saved;
  }

  void writeBack() {
    for (auto& rec : bodies) {
      if (!rec->rigid || rec->body->GetType() == b2_staticBody) continue;
      b2Vec2 p = rec->body->GetPosition();
      float angle = rec->body->GetAngle();
      if (p == rec->syncedPosition && angle == rec->syncedAngle) continue;
      Transform& t = rec->object->transform();
      Vector3 position(p.x, t.position().y, p.y);
      Quaternion rotation = t.rotation();
      if (!rec->freeze && angle != rec->syncedAngle)
        rotation = Quaternion::angleAxis(-(angle - rec->syncedAngle) * kRadToDeg, Vector3::up()) * rotation;
      t.setWorldFromSimulation(position, rotation);
      rec->syncedPosition = p;
      rec->syncedAngle = angle;
      rec->syncedWorldPosition = position;
      rec->syncedWorldRotation = rotation;
    }
  }

  void resolveSuspended() {
    for (auto it = pairs.begin(); it != pairs.end();) {
      auto next = std::next(it);
      if (it->second.suspended) {
        it->second.suspended = false;
        endPair(it, EndMode::Step);
      }
      it = next;
    }
  }

  void step(float dt) {
    ++stepIndex;
    sync();
    endMode = EndMode::Step;
    for (auto& rec : bodies)
      if (rec->rigid && rec->kinematic) rec->body->SetLinearVelocity(b2Vec2(0, 0));
    world.Step(dt, kVelocityIterations, kPositionIterations);
    writeBack();
    resolveSuspended();
    endMode = EndMode::Immediate;
    deliverStep();
    deliverImmediate();
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physicsStep(float fixedDeltaTime) {
  impl_->step(fixedDeltaTime);
}

void PhysicsWorld::syncTransforms() {
  impl_->sync();
  impl_->endMode = Impl::EndMode::Immediate;
  // Touches ended by the sync itself (a solid turned trigger) are told with the next step.
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
  Impl& m = *impl_;
  auto saved = std::exchange(m.endMode, Impl::EndMode::Silent);
  for (size_t i = m.joints.size(); i-- > 0;)
    if (!m.joints[i].ref || m.joints[i].component->object().scene() == &scene) m.removeJoint(i);
  for (size_t i = m.colliders.size(); i-- > 0;)
    if (i < m.colliders.size() && m.colliders[i]->object->scene() == &scene)
      m.removeCollider(*m.colliders[i], Impl::EndMode::Silent);
  std::vector<Impl::BodyRec*> leaving;
  for (auto& rec : m.bodies)
    if (rec->object->scene() == &scene) leaving.push_back(rec.get());
  for (Impl::BodyRec* rec : leaving) {
    m.emptyBody(*rec, Impl::EndMode::Silent, Impl::EndMode::Silent);
    if (m.findBody(*rec->object) == rec) m.destroyBody(*rec);
  }
  std::erase_if(m.pendingColliders,
                [&](const Ref<Collider>& c) { return !c || c->object().scene() == &scene; });
  std::erase_if(m.pendingBodies,
                [&](const Ref<RigidBody>& b) { return !b || b->object().scene() == &scene; });
  m.endMode = saved;
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log().errorf("Layer collision between {} and {} ignored: layers are 0 to 31", a, b);
    return;
  }
  Impl& m = *impl_;
  if (collide) {
    m.collides[a] |= layerBit(b);
    m.collides[b] |= layerBit(a);
  } else {
    m.collides[a] &= ~layerBit(b);
    m.collides[b] &= ~layerBit(a);
  }
  for (auto& rec : m.colliders)
    if (rec->fixture && (rec->layer == a || rec->layer == b)) rec->fixture->Refilter();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->collides[a] & layerBit(b)) != 0;
}

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool includeTriggers) {
  b2Vec2 d = planar(direction);
  float length = d.Length();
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
      auto* rec = Impl::recOf(f);
      if (!(mask & layerBit(rec->layer)) || (f->IsSensor() && !triggers)) return -1.0f;
      fixture = f;
      point = p;
      normal = n;
      fraction = fr;
      return fr;
    }
  } callback;
  callback.mask = layerMask;
  callback.triggers = includeTriggers;
  impl_->world.RayCast(&callback, p1, p2);
  if (!callback.fixture) return false;
  Impl::ColliderRec* rec = Impl::recOf(callback.fixture);
  hit.collider = rec->collider;
  hit.object = rec->object;
  hit.rigidBody = rec->home->rigid;
  float distance = callback.fraction * maxDistance;
  hit.point = Vector3(callback.point.x, origin.y, callback.point.y);
  hit.normal = Vector3(callback.normal.x, 0, callback.normal.y);
  hit.distance = distance;
  return true;
}

bool PhysicsWorld::linecast(Vector3 from, Vector3 to, uint32_t layerMask, RaycastHit& hit,
                            bool includeTriggers) {
  Vector3 delta = to - from;
  float length = planar(delta).Length();
  return raycast(from, delta, length, layerMask, hit, includeTriggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vector3 center, Vector3 size, Quaternion rotation,
                                                uint32_t layerMask, bool includeTriggers) {
  std::vector<Collider*> found;
  // The query box's footprint, built like a collider's.
  b2Vec2 corners[8];
  for (int i = 0; i < 8; ++i) {
    Vector3 local((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                  (i & 4 ? 0.5f : -0.5f) * size.z);
    corners[i] = planar(center + rotation * local);
    if (!finite(corners[i])) return found;
  }
  b2Vec2 hull[b2_maxPolygonVertices];
  int count = convexHull(corners, 8, hull);
  b2PolygonShape shape;
  if (count >= 3 && polygonArea(hull, count) > 1e-6f)
    shape.Set(hull, count);
  else
    shape.SetAsBox(std::max(0.5f * std::fabs(size.x), b2_linearSlop),
                   std::max(0.5f * std::fabs(size.z), b2_linearSlop), planar(center), bodyAngleOf(rotation));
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
  impl_->world.QueryAABB(&callback, box);
  for (b2Fixture* f : callback.fixtures) {
    Impl::ColliderRec* rec = Impl::recOf(f);
    if (!(layerMask & layerBit(rec->layer)) || (f->IsSensor() && !includeTriggers)) continue;
    if (!b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) continue;
    if (std::find(found.begin(), found.end(), rec->collider) == found.end()) found.push_back(rec->collider);
  }
  return found;
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->colliders.size();
}

size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}

void PhysicsWorld::colliderEnabled(Collider& collider) {
  if (!impl_->find(collider)) impl_->pendingColliders.emplace_back(&collider);
}

void PhysicsWorld::colliderDisabled(Collider& collider) {
  Impl& m = *impl_;
  if (m.world.IsLocked()) {
    log().error("A collider was switched off inside the physics simulation; it leaves at the next step");
    return;
  }
  auto saved = std::exchange(m.endMode, Impl::EndMode::Immediate);
  if (Impl::ColliderRec* rec = m.find(collider))
    m.removeCollider(*rec, Impl::EndMode::Immediate);
  else
    m.endPairsOf(&collider, Impl::EndMode::Immediate);
  m.endMode = saved;
  m.deliverImmediate();
}

void PhysicsWorld::bodyEnabled(RigidBody& body) {
  impl_->pendingBodies.emplace_back(&body);
}

void PhysicsWorld::bodyDisabled(RigidBody& body) {
  Impl& m = *impl_;
  if (m.world.IsLocked()) return;
  Impl::BodyRec* rec = m.findRigid(body);
  if (!rec) return;
  auto saved = std::exchange(m.endMode, Impl::EndMode::Immediate);
  m.emptyBody(*rec, Impl::EndMode::Quiet, Impl::EndMode::Immediate);
  m.destroyBody(*rec);
  m.endMode = saved;
  m.deliverImmediate();
}

void PhysicsWorld::jointEnabled(FixedJoint& joint) {
  impl_->addJoint(joint);
}

void PhysicsWorld::jointDisabled(FixedJoint& joint) {
  Impl& m = *impl_;
  for (size_t i = 0; i < m.joints.size(); ++i)
    if (m.joints[i].component == &joint) {
      m.removeJoint(i);
      return;
    }
}

RigidBody* PhysicsWorld::simulatedBodyOf(const Collider& collider) const {
  Impl::ColliderRec* rec = impl_->find(collider);
  return rec ? rec->home->rigid : nullptr;
}

}  // namespace barn
