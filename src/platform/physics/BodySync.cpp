/*
 * Keeps a Box2D world in step with the scene's RigidBody, Collider and FixedJoint components
 * through records that pair the two sides. New bodies and colliders are queued and placed by the
 * next sync(), while disabled ones leave at once. sync() settles bodies first, then colliders,
 * then joints, because the later stages read poses the earlier ones set. writeBack() carries
 * simulated movement back to the transforms. The synced values in a record help both directions
 * tell a move by game code from one by Box2D. Scene x and z are Box2D's x and y; height stays with
 * the transform.
 */
#include "platform/physics/BodySync.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/Footprint.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"

namespace barn {

namespace {

float checkedMass(RigidBody& body) {
  float mass = body.mass();
  // Negating the comparison also catches NaN, for which mass > 0 is false; infinity needs the
  // second test.
  if (!(mass > 0) || !std::isfinite(mass)) {
    log().errorf("The RigidBody of '{}' has mass {}, which is not positive; it is simulated with mass 1",
                 body.object().path(), mass);
    body.setMass(1);
    mass = 1;
  }
  return mass;
}

// Removes one record, keeping the others in the order they were made.
template <class Record>
void eraseRecord(std::vector<std::unique_ptr<Record>>& records, const Record& rec) {
  auto it = std::find_if(records.begin(), records.end(), [&](auto& p) { return p.get() == &rec; });
  assert(it != records.end() && "a physics record was removed twice");
  if (it != records.end()) records.erase(it);
}

}  // namespace

BodySync::BodySync(Engine& engine, b2World& world, ContactLedger& ledger)
    : engine_(engine), world_(world), ledger_(ledger) {
  // A default definition makes a static body at the origin; joints without a connected body are
  // welded to it.
  b2BodyDef def;
  ground_ = world_.CreateBody(&def);
}

BodySync::~BodySync() {
  // The Box2D objects go with the world; the components must not keep pointing at them.
  for (auto& rec : bodies_)
    if (rec->rigid && rec->rigidRef) rec->rigid->body_ = nullptr;
  for (auto& j : joints_)
    if (j.ref) j.component->joint_ = nullptr;
}

// --- Lookup ---

ColliderRecord* BodySync::find(const Collider& c) const {
  auto it = colliderIndex_.find(&c);
  return it == colliderIndex_.end() ? nullptr : it->second;
}

BodyRecord* BodySync::findBody(const SceneObject& object) const {
  auto it = bodyIndex_.find(&object);
  return it == bodyIndex_.end() ? nullptr : it->second;
}

BodyRecord* BodySync::findRigid(const RigidBody& body) const {
  BodyRecord* rec = findBody(body.object());
  return rec && rec->rigid == &body ? rec : nullptr;
}

// Box2D calls this for joints it destroys along with one of their bodies. The record stays with a
// null joint, so syncJoints can weld again once both ends exist.
void BodySync::SayGoodbye(b2Joint* joint) {
  for (auto& j : joints_)
    if (j.joint == joint) {
      j.joint = nullptr;
      if (j.ref) j.component->joint_ = nullptr;
    }
}

// --- Bodies ---

void BodySync::placeRecord(BodyRecord& rec) {
  // Notes both the Box2D pose and the transform's world pose. syncBody and writeBack compare
  // against these, so this must follow a placement and not precede it.
  rec.syncedPosition = rec.body->GetPosition();
  rec.syncedAngle = rec.body->GetAngle();
  const Transform& t = rec.object->transform();
  rec.syncedWorldPosition = t.position();
  rec.syncedWorldRotation = t.rotation();
  rec.chainVersion = t.chainVersion();
  rec.parent = rec.object->parent();
  rec.underBody = false;
  for (SceneObject* o = rec.parent; o && !rec.underBody; o = o->parent())
    if (BodyRecord* above = findBody(*o); above && above->rigid) rec.underBody = true;
}

// Must run again after a change of fixtures, type or fixed rotation, since Box2D then recomputes
// the mass from density.
void BodySync::applyMass(BodyRecord& rec) {
  if (!rec.rigid || rec.body->GetType() != b2_dynamicBody) return;
  float mass = rec.mass;
  b2MassData data;
  rec.body->GetMassData(&data);
  // Box2D derives mass from density and area; this scales the total to the component's mass and
  // the inertia with it. A 2 by 3 solid at density 1 weighs 6, so mass 3 gives factor 0.5. A body
  // whose mass is 0 here skips the division.
  if (data.mass > 0) {
    float factor = mass / data.mass;
    data.I *= factor;
  }
  data.mass = mass;
  rec.body->SetMassData(&data);
}

BodyRecord& BodySync::createBody(SceneObject& object, RigidBody* rigid) {
  auto rec = std::make_unique<BodyRecord>();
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
    // Starts with the velocity the component kept, for instance the one destroyBody stored when
    // the body was last switched off.
    if (!rec->kinematic) def.linearVelocity = planar(rigid->velocity_);
  } else {
    def.type = b2_staticBody;
  }
  rec->body = world_.CreateBody(&def);
  if (rigid) rigid->body_ = rec->body;
  // Taken before the move empties `rec`. The record stays at the same address when bodies_ grows,
  // which bodyIndex_ and each collider's home pointer depend on.
  BodyRecord& ref = *rec;
  bodyIndex_[&object] = rec.get();
  bodies_.push_back(std::move(rec));
  placeRecord(ref);
  applyMass(ref);
  return ref;
}

// Callers take the colliders off first, as their records point here through `home`. The planar
// velocity is saved in the component, Box2D's y into z, and the component's own y is left alone.
// DestroyBody also removes attached joints, which reach SayGoodbye. The record is freed last.
void BodySync::destroyBody(BodyRecord& rec) {
  if (rec.rigid && rec.rigidRef) {
    if (rec.body->GetType() == b2_dynamicBody) {
      b2Vec2 v = rec.body->GetLinearVelocity();
      rec.rigid->velocity_.x = v.x;
      rec.rigid->velocity_.z = v.y;
    }
    rec.rigid->body_ = nullptr;
  }
  world_.DestroyBody(rec.body);
  bodyIndex_.erase(rec.object);
  eraseRecord(bodies_, rec);
}

// Takes every collider off a body (ending their touches as `mode` says); the ones still
// active wait to be placed again.
void BodySync::emptyBody(BodyRecord& rec, EndMode activeMode, EndMode goneMode) {
  // Works on a copy because removeCollider edits rec.colliders. For a static body, removing the
  // last collider also destroys `rec`, so a caller that may hold a static one looks it up again
  // before using it.
  std::vector<ColliderRecord*> list = rec.colliders;
  for (ColliderRecord* c : list) {
    bool stays = c->ref && c->collider->isActiveAndEnabled();
    Collider* collider = c->collider;
    removeCollider(*c, stays ? activeMode : goneMode);
    if (stays) pendingColliders_.emplace_back(collider);
  }
}

BodyRecord& BodySync::ensureRigid(RigidBody& body) {
  if (BodyRecord* rec = findRigid(body)) return *rec;
  if (BodyRecord* other = findBody(body.object())) {
    if (other->rigid && other->rigidRef && other->rigid->isActiveAndEnabled()) {
      log().errorf("'{}' has more than one RigidBody; only the first is simulated", body.object().path());
      return *other;
    }
    // The object's colliders were static (or held by a body now gone): rebuild them on this one.
    emptyBody(*other, EndMode::Quiet, EndMode::Immediate);
    // Only compares the pointer: a static record is already gone after losing its last collider,
    // while one of a former RigidBody still has to be destroyed.
    if (findBody(body.object()) == other) destroyBody(*other);
  }
  BodyRecord& rec = createBody(body.object(), &body);
  // Colliders below that belonged to a body further up, or were static, move to this one.
  std::vector<Collider*> below;
  // A collider with a nearer RigidBody of its own keeps its home. The others are taken off quietly
  // and queued, and a later addCollider places them on this body.
  body.object().getComponentsInChildren<Collider>(below);
  for (Collider* c : below)
    if (ColliderRecord* crec = find(*c);
        crec && crec->home != &rec && RigidBody::nearestTo(*crec->object) == &body) {
      removeCollider(*crec, EndMode::Quiet);
      pendingColliders_.emplace_back(c);
    }
  return rec;
}

void BodySync::teleport(BodyRecord& rec) {
  const Transform& t = rec.object->transform();
  b2Vec2 position = planar(t.position());
  float angle = bodyAngleOf(t.rotation());
  // A pose that is not finite never reaches Box2D: the body stays where it is.
  if (finite(position) && std::isfinite(angle)) rec.body->SetTransform(position, angle);
  // Collider shapes are stored relative to the body, so syncCollider recomputes them after a
  // placement.
  rec.placedThisSync = true;
  placeRecord(rec);
}

void BodySync::syncBody(BodyRecord& rec) {
  rec.placedThisSync = false;
  const Transform& t = rec.object->transform();
  bool moved = t.chainVersion() != rec.chainVersion || rec.object->parent() != rec.parent;
  // A body below another RigidBody can be carried along by it, so its world pose is compared as
  // well. The absolute dot product is near 1 for equal rotations, and is taken because q and -q
  // are the same rotation.
  if (!moved && rec.underBody)
    moved = !samePosition(t.position(), rec.syncedWorldPosition) ||
            std::fabs(Quaternion::dot(t.rotation(), rec.syncedWorldRotation)) < 0.9999999f;
  if (moved) teleport(rec);
  if (!rec.rigid) return;
  RigidBody& rb = *rec.rigid;
  if (rb.isKinematic_ != rec.kinematic) {
    rec.kinematic = rb.isKinematic_;
    {
      // Box2D drops the body's contacts when its type changes; they come back within the step.
      ContactLedger::EndModeScope quiet(ledger_, EndMode::Quiet);
      if (rec.kinematic) {
        // Keeps the planar velocity in the component while the body is kinematic; turning dynamic
        // again hands it back to Box2D.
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
    }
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
  // A kinematic body moves by code only: Box2D must not move it in the coming step.
  if (rec.kinematic) rec.body->SetLinearVelocity(b2Vec2(0, 0));
}

void BodySync::writeBack() {
  for (auto& rec : bodies_) {
    if (!rec->rigid || rec->body->GetType() == b2_staticBody) continue;
    b2Vec2 p = rec->body->GetPosition();
    float angle = rec->body->GetAngle();
    if (p == rec->syncedPosition && angle == rec->syncedAngle) continue;
    Transform& t = rec->object->transform();
    Vector3 position(p.x, t.position().y, p.y);
    Quaternion rotation = t.rotation();
    // Applies just the turn since the last noted angle, so tilt on the other axes survives. The
    // sign flips between Box2D's angle and a turn about the up axis: from 0 to pi/2 becomes -90
    // degrees.
    if (!rec->freeze && angle != rec->syncedAngle)
      rotation = Quaternion::angleAxis(-(angle - rec->syncedAngle) * kRadToDeg, Vector3::up()) * rotation;
    t.setWorldFromSimulation(position, rotation);
    // Without this, the next sync could take Box2D's own movement of a body below another one for
    // a move by the game and teleport it.
    rec->syncedPosition = p;
    rec->syncedAngle = angle;
    rec->syncedWorldPosition = position;
    rec->syncedWorldRotation = rotation;
  }
}

// --- Colliders ---

void BodySync::buildFixture(ColliderRecord& rec) {
  b2PolygonShape shape;
  // The shape is made relative to the home body's current pose, so the body must be placed before
  // its fixtures are built.
  footprintShape(rec.object->transform(), rec.center, rec.size, rec.home->body->GetTransform(), rec.trigger,
                 shape);
  b2FixtureDef def;
  def.shape = &shape;
  def.friction = 0;
  def.restitution = 0;
  def.density = rec.trigger ? 0.0f : 1.0f;
  def.isSensor = rec.trigger;
  // Lets a fixture lead back to its record; the fixture has to go before the record is freed, as
  // removeCollider does.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
  rec.fixture = rec.home->body->CreateFixture(&def);
  applyMass(*rec.home);
}

namespace {
void readCollider(ColliderRecord& rec) {
  rec.collider->localBox(rec.center, rec.size);
  rec.trigger = rec.collider->isTrigger();
  rec.layer = rec.object->layer();
  rec.chainVersion = rec.object->transform().chainVersion();
  rec.parent = rec.object->parent();
}
}  // namespace

void BodySync::addCollider(Collider& collider) {
  if (find(collider)) return;
  // The nearest RigidBody provides the home, created here when it has none yet. Otherwise the
  // collider goes on a static body of its own object, shared with other such colliders there.
  RigidBody* rigid = RigidBody::nearestTo(collider.object());
  BodyRecord* home = rigid ? &ensureRigid(*rigid) : findBody(collider.object());
  if (!home) home = &createBody(collider.object(), nullptr);
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &collider;
  rec->ref = Ref<Collider>(&collider);
  rec->object = &collider.object();
  rec->home = home;
  readCollider(*rec);
  ColliderRecord& ref = *rec;
  colliderIndex_[&collider] = rec.get();
  colliders_.push_back(std::move(rec));
  home->colliders.push_back(&ref);
  buildFixture(ref);
}

void BodySync::removeCollider(ColliderRecord& rec, EndMode mode) {
  const Collider* collider = rec.collider;
  BodyRecord* home = rec.home;
  if (rec.fixture) {
    // Box2D ends the fixture's touches newest first; they are held and ended below in the
    // order they began instead.
    ContactLedger::EndModeScope ending(ledger_, mode == EndMode::Silent ? EndMode::Silent : EndMode::Quiet);
    home->body->DestroyFixture(rec.fixture);
    rec.fixture = nullptr;
  }
  if (mode != EndMode::Quiet) ledger_.endPairsOf(collider, mode);
  std::erase(home->colliders, &rec);
  colliderIndex_.erase(collider);
  eraseRecord(colliders_, rec);
  // A static body exists for its colliders alone and goes with the last one; a RigidBody's stays,
  // even empty, and has its mass set again.
  if (home->colliders.empty() && !home->rigid)
    destroyBody(*home);
  else
    applyMass(*home);
}

// Returns false when the collider must move to another body.
bool BodySync::syncCollider(ColliderRecord& rec, bool& reshaped) {
  const Transform& t = rec.object->transform();
  // A collider on its body's own object moved exactly when the body did.
  uint64_t version = rec.object == rec.home->object ? rec.home->chainVersion : t.chainVersion();
  bool moved = version != rec.chainVersion || rec.object->parent() != rec.parent;
  if (moved) {
    RigidBody* rigid = RigidBody::nearestTo(*rec.object);
    SceneObject* expected = rigid ? &rigid->object() : rec.object;
    if (expected != rec.home->object || rec.home->rigid != rigid) return false;
  }
  Vector3 center, size;
  rec.collider->localBox(center, size);
  if (rec.collider->isTrigger() != rec.trigger) {
    // A solid turned trigger (or back) is a new collider as far as touches go.
    readCollider(rec);
    {
      ContactLedger::EndModeScope held(ledger_, EndMode::Quiet);
      rec.home->body->DestroyFixture(rec.fixture);
    }
    ledger_.endPairsOf(rec.collider, EndMode::Step);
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
    // Editing the shape in place keeps the fixture and its contacts, but Box2D does not notice;
    // `reshaped` makes sync place the body again.
    auto* shape = static_cast<b2PolygonShape*>(rec.fixture->GetShape());
    footprintShape(t, center, size, rec.home->body->GetTransform(), rec.trigger, *shape);
    reshaped = true;
  }
  return true;
}

void BodySync::refilterLayers(int a, int b) {
  for (auto& rec : colliders_)
    if (rec->fixture && (rec->layer == a || rec->layer == b)) rec->fixture->Refilter();
}

// --- Joints ---

void BodySync::addJoint(FixedJoint& joint) {
  for (auto& j : joints_)
    if (j.component == &joint) return;
  JointRecord rec;
  rec.component = &joint;
  rec.ref = Ref<FixedJoint>(&joint);
  joints_.push_back(rec);
}

void BodySync::removeJoint(size_t index) {
  JointRecord& j = joints_[index];
  if (j.joint) world_.DestroyJoint(j.joint);
  if (j.ref) j.component->joint_ = nullptr;
  // Later records move down by one: syncJoints steps its index back, and sceneUnloading walks from
  // the end.
  joints_.erase(joints_.begin() + static_cast<std::ptrdiff_t>(index));
}

void BodySync::syncJoints() {
  for (size_t i = 0; i < joints_.size(); ++i) {
    JointRecord& j = joints_[i];
    if (!j.ref) {
      // A joint component always says goodbye when it goes (never expected).
      assert(false && "a FixedJoint vanished without leaving the simulation");
      removeJoint(i--);
      continue;
    }
    RigidBody* own = j.component->getComponent<RigidBody>();
    BodyRecord* ownRec = own && own->isActiveAndEnabled() ? findRigid(*own) : nullptr;
    RigidBody* other = j.component->connectedBody.get();
    BodyRecord* otherRec = other && other->isActiveAndEnabled() ? findRigid(*other) : nullptr;
    b2Body* a = ownRec ? ownRec->body : nullptr;
    // No connected body means welding to the ground. One that is set but inactive or not simulated
    // gives null, and the joint waits.
    b2Body* b = other ? (otherRec ? otherRec->body : nullptr) : ground_;
    if (j.joint && (j.a != a || j.b != b)) {
      world_.DestroyJoint(j.joint);
      j.joint = nullptr;
      j.component->joint_ = nullptr;
    }
    if (!j.joint && a && b && a != b) {
      b2WeldJointDef def;
      // Initialize takes the present relative pose as the one to hold, so both bodies must already
      // be in place; joints therefore come last in sync.
      def.Initialize(a, b, a->GetPosition());
      def.collideConnected = false;
      j.joint = world_.CreateJoint(&def);
      j.a = a;
      j.b = b;
      j.component->joint_ = j.joint;
    }
  }
}

// --- Bringing Box2D up to date ---

void BodySync::scan(SceneObject& object) {
  if (!object.activeInHierarchy()) return;
  for (auto& c : object.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* collider = dynamic_cast<Collider*>(c.get())) pendingColliders_.emplace_back(collider);
    if (auto* body = dynamic_cast<RigidBody*>(c.get())) pendingBodies_.emplace_back(body);
    if (auto* joint = dynamic_cast<FixedJoint*>(c.get())) addJoint(*joint);
  }
  for (auto& child : object.children()) scan(*child);
}

void BodySync::processPending() {
  // Bodies go first, so colliders find their RigidBody's record. The queues hold Refs and each
  // entry is tested again, as a component may have gone or been disabled since it was queued.
  std::vector<Ref<RigidBody>> newBodies = std::exchange(pendingBodies_, {});
  for (auto& ref : newBodies)
    if (RigidBody* body = ref.get(); body && body->isActiveAndEnabled()) ensureRigid(*body);
  // Placing colliders may queue more (a body taking over colliders below it), once.
  for (int round = 0; round < 4 && !pendingColliders_.empty(); ++round) {
    std::vector<Ref<Collider>> newColliders = std::exchange(pendingColliders_, {});
    for (auto& ref : newColliders)
      if (Collider* c = ref.get(); c && c->isActiveAndEnabled()) addCollider(*c);
  }
  assert(pendingColliders_.empty() && "placing colliders kept queueing more");
}

// Records whose component vanished without telling leave quietly. Components always tell
// (never expected), but a stale record must not reach Box2D.
void BodySync::dropVanished() {
  // Collected first because removal edits the lists. Removing colliders can destroy static records
  // only, so the rigid ones gathered in `bodies` stay valid.
  std::vector<ColliderRecord*> colliders;
  for (auto& rec : colliders_)
    if (!rec->ref) colliders.push_back(rec.get());
  std::vector<BodyRecord*> bodies;
  for (auto& rec : bodies_)
    if (rec->rigid && !rec->rigidRef) bodies.push_back(rec.get());
  assert(colliders.empty() && "a Collider vanished without leaving the simulation");
  assert(bodies.empty() && "a RigidBody vanished without leaving the simulation");
  for (ColliderRecord* rec : colliders) removeCollider(*rec, EndMode::Silent);
  for (BodyRecord* rec : bodies) {
    SceneObject& object = *rec->object;
    emptyBody(*rec, EndMode::Quiet, EndMode::Silent);
    if (findBody(object) == rec) destroyBody(*rec);
  }
}

void BodySync::sync() {
  if (!scanned_) {
    // Components that came into the scene before the world existed never told it.
    scanned_ = true;
    for (auto& root : engine_.activeScene().roots()) scan(*root);
    for (auto& root : engine_.persistentScene().roots()) scan(*root);
  }
  ContactLedger::EndModeScope ending(ledger_, EndMode::Step);
  dropVanished();
  processPending();
  for (auto& rec : bodies_) syncBody(*rec);
  std::vector<Collider*> rehome;
  std::vector<BodyRecord*> reshaped;
  for (auto& rec : colliders_) {
    bool changed = false;
    if (!syncCollider(*rec, changed)) {
      rehome.push_back(rec->collider);
    } else if (changed && !rec->home->reshapedThisSync) {
      rec->home->reshapedThisSync = true;
      reshaped.push_back(rec->home);
    }
  }
  for (Collider* c : rehome) {
    // An earlier addCollider in this loop may have made a new rigid record and already taken this
    // collider off.
    if (ColliderRecord* rec = find(*c)) removeCollider(*rec, EndMode::Quiet);
    addCollider(*c);
  }
  // In the order the colliders came in, never by address: the order Box2D hears of the moves
  // is the order it discovers new touches in.
  for (BodyRecord* rec : reshaped) {
    rec->reshapedThisSync = false;
    // Box2D refreshes a body's fixtures in the broad phase when it is placed.
    rec->body->SetTransform(rec->body->GetPosition(), rec->body->GetAngle());
    applyMass(*rec);
  }
  syncJoints();
}

// --- Components coming and going ---

void BodySync::colliderEnabled(Collider& collider) {
  if (!find(collider)) pendingColliders_.emplace_back(&collider);
}

void BodySync::colliderDisabled(Collider& collider) {
  // Handlers run after the step, never inside it.
  assert(!world_.IsLocked());
  if (world_.IsLocked()) {
    log().error("A collider was switched off inside the physics simulation; it leaves at the next step");
    return;
  }
  {
    ContactLedger::EndModeScope ending(ledger_, EndMode::Immediate);
    // A collider taken off quietly and still queued has no record, yet the ledger may hold its
    // pairs, so they are ended here too.
    if (ColliderRecord* rec = find(collider))
      removeCollider(*rec, EndMode::Immediate);
    else
      ledger_.endPairsOf(&collider, EndMode::Immediate);
  }
  // Comes after the record is gone and the scope has closed, so whatever it sets off meets a
  // finished removal.
  ledger_.deliverImmediate();
}

void BodySync::bodyEnabled(RigidBody& body) {
  pendingBodies_.emplace_back(&body);
}

void BodySync::bodyDisabled(RigidBody& body) {
  assert(!world_.IsLocked());
  if (world_.IsLocked()) return;
  BodyRecord* rec = findRigid(body);
  // Without a record, the body was still queued, and processPending skips it while disabled, or
  // another RigidBody on the object is the simulated one.
  if (!rec) return;
  {
    ContactLedger::EndModeScope ending(ledger_, EndMode::Immediate);
    // Active colliders are queued and get a new home at the next sync: a RigidBody further up, or
    // a static body. The record is rigid, so it survives the emptying and is destroyed explicitly.
    emptyBody(*rec, EndMode::Quiet, EndMode::Immediate);
    destroyBody(*rec);
  }
  ledger_.deliverImmediate();
}

void BodySync::jointEnabled(FixedJoint& joint) {
  addJoint(joint);
}

void BodySync::jointDisabled(FixedJoint& joint) {
  for (size_t i = 0; i < joints_.size(); ++i)
    if (joints_[i].component == &joint) {
      removeJoint(i);
      return;
    }
}

void BodySync::sceneUnloading(Scene& scene) {
  ContactLedger::EndModeScope silent(ledger_, EndMode::Silent);
  for (size_t i = joints_.size(); i-- > 0;)
    if (!joints_[i].ref || joints_[i].component->object().scene() == &scene) removeJoint(i);
  for (size_t i = colliders_.size(); i-- > 0;)
    if (i < colliders_.size() && colliders_[i]->object->scene() == &scene)
      removeCollider(*colliders_[i], EndMode::Silent);
  std::vector<BodyRecord*> leaving;
  for (auto& rec : bodies_)
    if (rec->object->scene() == &scene) leaving.push_back(rec.get());
  for (BodyRecord* rec : leaving) {
    emptyBody(*rec, EndMode::Silent, EndMode::Silent);
    if (findBody(*rec->object) == rec) destroyBody(*rec);
  }
  // emptyBody above queues colliders that are still active, so the queues are cleared of this
  // scene last; a leftover entry could be placed again at the next sync.
  std::erase_if(pendingColliders_,
                [&](const Ref<Collider>& c) { return !c || c->object().scene() == &scene; });
  std::erase_if(pendingBodies_, [&](const Ref<RigidBody>& b) { return !b || b->object().scene() == &scene; });
}

}  // namespace barn
