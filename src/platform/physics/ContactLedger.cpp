#include "platform/physics/ContactLedger.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace barn {

ContactLedger::EndModeScope::EndModeScope(ContactLedger& ledger, EndMode mode)
    : ledger_(ledger), saved_(std::exchange(ledger.endMode_, mode)) {}

ContactLedger::EndModeScope::~EndModeScope() {
  ledger_.endMode_ = saved_;
}

// --- Recording, inside the Box2D step ---

ContactLedger::Side ContactLedger::sideOf(const ColliderRecord& record) {
  Side side;
  side.collider = record.collider;
  side.object = Ref<SceneObject>(record.object);
  side.bodyObject = Ref<SceneObject>(record.home->object);
  return side;
}

void ContactLedger::fillContacts(b2Contact* contact, Pair& pair) {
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

ContactLedger::Pair* ContactLedger::findPair(const PairKey& key, uint64_t* serial) {
  auto found = pairSerials_.find(key);
  if (found == pairSerials_.end()) return nullptr;
  if (serial) *serial = found->second;
  return &pairs_.at(found->second);
}

bool ContactLedger::pairCurrent(const PairKey& key, uint64_t serial) const {
  auto found = pairSerials_.find(key);
  return found != pairSerials_.end() && found->second == serial && !pairs_.at(serial).suspended;
}

void ContactLedger::record(std::vector<Event>& queue, Kind kind, uint64_t pairSerial, const Pair& pair) {
  queue.push_back({kind, pair.trigger, pair.delivered, pair.key, pairSerial, nextSerial_++, pair.a, pair.b});
}

void ContactLedger::BeginContact(b2Contact* contact) {
  ColliderRecord* a = recordOf(contact->GetFixtureA());
  ColliderRecord* b = recordOf(contact->GetFixtureB());
  PairKey key = keyOf(a->collider, b->collider);
  bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
  uint64_t oldSerial = 0;
  if (Pair* old = findPair(key, &oldSerial)) {
    // Box2D begins a touch only once until it ends it; only a touch suspended for a rebuild
    // can begin again.
    assert(old->suspended && "Box2D began a touch it had not ended");
    if (!old->suspended) return;
    if (old->trigger == trigger) {
      // The same two colliders touching again after a rebuild: nothing to tell.
      old->suspended = false;
      old->a = sideOf(*a);
      old->b = sideOf(*b);
      if (!trigger) fillContacts(contact, *old);
      return;
    }
    // A rebuild turned a solid into a trigger or back: the old touch ends, a new one begins.
    endPair(pairs_.find(oldSerial), EndMode::Step);
  }
  // The begin's own serial names the pair, so pairs sort in the order they began.
  const uint64_t serial = nextSerial_;
  Pair pair;
  pair.key = key;
  pair.trigger = trigger;
  pair.beganStep = stepIndex_;
  pair.a = sideOf(*a);
  pair.b = sideOf(*b);
  if (!trigger) fillContacts(contact, pair);
  record(stepEvents_, Kind::Begin, serial, pair);
  pairSerials_.emplace(key, serial);
  pairs_.emplace(serial, std::move(pair));
}

void ContactLedger::EndContact(b2Contact* contact) {
  PairKey key = keyOf(recordOf(contact->GetFixtureA())->collider, recordOf(contact->GetFixtureB())->collider);
  uint64_t serial = 0;
  Pair* pair = findPair(key, &serial);
  // Every touch Box2D ends, it began; a suspended one has no Box2D contact left to end.
  assert(pair && !pair->suspended && "Box2D ended a touch it had not begun");
  if (!pair || pair->suspended) return;
  if (endMode_ == EndMode::Quiet) {
    pair->suspended = true;
    return;
  }
  endPair(pairs_.find(serial), endMode_);
}

void ContactLedger::endPair(PairIterator it, EndMode mode) {
  Pair& pair = it->second;
  if (mode == EndMode::Step || mode == EndMode::Immediate)
    record(mode == EndMode::Step ? stepEvents_ : immediateEvents_, Kind::End, it->first, pair);
  pairSerials_.erase(pair.key);
  pairs_.erase(it);
}

void ContactLedger::endPairsOf(const Collider* collider, EndMode mode) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    auto next = std::next(it);
    if (it->second.key.a == collider || it->second.key.b == collider) endPair(it, mode);
    it = next;
  }
}

void ContactLedger::endSuspended() {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    auto next = std::next(it);
    if (it->second.suspended) {
      it->second.suspended = false;
      endPair(it, EndMode::Step);
    }
    it = next;
  }
}

// --- Delivery, after the step ---

void ContactLedger::deliverTo(const Event& e, const Side& own, const Side& other) {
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
void ContactLedger::deliver(const Event& e) {
  if (e.kind == Kind::Begin) {
    uint64_t serial = 0;
    Pair* pair = findPair(e.key, &serial);
    if (!pair || serial != e.pairSerial || pair->suspended) return;
    pair->delivered = true;
  } else if (e.kind == Kind::Stay) {
    if (!pairCurrent(e.key, e.pairSerial)) return;
  } else if (!e.beginDelivered) {
    return;
  }
  deliverTo(e, e.a, e.b);
  deliverTo(e, e.b, e.a);
}

void ContactLedger::deliverAll(std::vector<Event>& queue) {
  std::vector<Event> batch = std::exchange(queue, {});
  assert(std::is_sorted(batch.begin(), batch.end(),
                        [](const Event& x, const Event& y) { return x.serial < y.serial; }));
  for (const Event& e : batch) deliver(e);
}

void ContactLedger::deliverImmediate() {
  while (!immediateEvents_.empty()) deliverAll(immediateEvents_);
}

void ContactLedger::deliverStep() {
  // Notifications the handlers raise for the step itself (a solid turned trigger...) wait for
  // the next step; those of colliders taken away go out at once.
  deliverAll(stepEvents_);
  std::vector<Event> stays;
  for (auto& [serial, pair] : pairs_)
    if (pair.trigger && pair.delivered && !pair.suspended && pair.beganStep < stepIndex_)
      record(stays, Kind::Stay, serial, pair);
  deliverAll(stays);
}

}  // namespace barn
