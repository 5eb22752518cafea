#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/scene/Contact.h"

namespace barn {

class Collider;
class SceneObject;

// The touching pairs of colliders and the notifications they owe. Box2D reports begins and
// ends inside its step, with the world locked; the ledger records them there and delivers
// them to the components afterwards, when bodies may be changed.
//
// Order. Every notification gets a serial as it is recorded and goes out in serial order:
// the touches of one step in the order Box2D reported them, then trigger stay for every
// older overlap in the order the overlaps began. Pairs are kept in the order they began, so
// whatever ends several at once (a collider taken away) ends them in that order too. Nothing
// here depends on where things sit in memory: the same scene and input give the same
// notifications in the same order on every run.
class ContactLedger : public b2ContactListener {
 public:
  // Where the end of a touch goes: with the step's notifications, out at once, nowhere for
  // now (the Box2D contact goes away for a rebuild; the touch may resume), or nowhere at all.
  enum class EndMode { Step, Immediate, Quiet, Silent };

  // Box2D contact ends reported while it lives go as `mode` says; the previous mode returns
  // with its end.
  class EndModeScope {
   public:
    EndModeScope(ContactLedger& ledger, EndMode mode);
    ~EndModeScope();
    EndModeScope(const EndModeScope&) = delete;
    EndModeScope& operator=(const EndModeScope&) = delete;

   private:
    ContactLedger& ledger_;
    EndMode saved_;
  };

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  void setEndMode(EndMode mode) { endMode_ = mode; }

  // A new physics step starts: overlaps that began before it are owed a stay.
  void beginStep() { ++stepIndex_; }
  // Ends every touch of `collider`, in the order they began. Its Box2D contacts must be gone.
  void endPairsOf(const Collider* collider, EndMode mode);
  // Touches suspended for a rebuild that did not resume within the step have ended.
  void endSuspended();
  // The step's notifications, then trigger stay for every older overlap.
  void deliverStep();
  // Notifications of touches ended outside the step (colliders taken away).
  void deliverImmediate();

 private:
  // One side of a touching pair, as its notifications need it.
  struct Side {
    Collider* collider = nullptr;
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
    PairKey key;
    bool trigger = false;
    bool delivered = false;  // its begin went out
    bool suspended = false;  // its Box2D contact went away for an internal rebuild
    uint64_t beganStep = 0;
    Side a, b;  // a is Box2D's fixture A
  };

  enum class Kind { Begin, End, Stay };
  struct Event {
    Kind kind;
    bool trigger;
    bool beginDelivered;  // for an end: whether its begin went out
    PairKey key;
    uint64_t pairSerial;  // the serial of the pair's begin
    uint64_t serial;      // the order it happened in
    Side a, b;
  };
  using PairIterator = std::map<uint64_t, Pair>::iterator;

  static PairKey keyOf(const Collider* a, const Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
  static Side sideOf(const ColliderRecord& record);
  static void fillContacts(b2Contact* contact, Pair& pair);

  Pair* findPair(const PairKey& key, uint64_t* serial = nullptr);
  bool pairCurrent(const PairKey& key, uint64_t serial) const;
  void record(std::vector<Event>& queue, Kind kind, uint64_t pairSerial, const Pair& pair);
  void endPair(PairIterator it, EndMode mode);
  void endPairs(const std::vector<uint64_t>& serials, EndMode mode);
  void deliver(const Event& event);
  void deliverTo(const Event& event, const Side& own, const Side& other);
  void deliverAll(std::vector<Event>& queue);

  // By the serial of their begin: the order the touches began. Iterated whenever several end.
  std::map<uint64_t, Pair> pairs_;
  // Finds a pair by its colliders; only looked up, never iterated.
  std::unordered_map<PairKey, uint64_t, PairHash> pairSerials_;
  std::vector<Event> stepEvents_;
  std::vector<Event> immediateEvents_;
  EndMode endMode_ = EndMode::Immediate;
  uint64_t nextSerial_ = 1;
  uint64_t stepIndex_ = 0;
};

}  // namespace barn
