#pragma once

#include <memory>

namespace barn {

// Base of everything that a weak reference may point at. The token dies when the thing is
// destroyed (or its scene unloaded); every Ref to it then reads as empty, even while the
// memory itself is still held until the end of the frame.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  bool alive() const { return alive_; }
  // The token Refs watch; made when the first Ref is taken, since most things never get one.
  // Refs are taken on the main thread.
  std::weak_ptr<const void> watch() const {
    if (alive_ && !token_) token_ = std::make_shared<int>(0);
    return token_;
  }

 protected:
  // Called exactly once by the owner when the thing stops existing for the game.
  void endLife() {
    alive_ = false;
    token_.reset();
  }

 private:
  bool alive_ = true;
  mutable std::shared_ptr<const void> token_;
};

// A weak reference: reads as empty once its target is destroyed. Never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target) {
    if (target_) watch_ = static_cast<const Tracked*>(target_)->watch();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return target_ && !watch_.expired() ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const void> watch_;
};

// The "first live instance claims the shared slot" rule of singletons: a second live copy
// leaves the slot alone; once the holder is gone (destroyed or its scene unloaded) the next
// claimant takes it.
template <class T>
bool claimInstance(Ref<T>& slot, T* claimant) {
  if (slot) return slot.get() == claimant;
  slot = Ref<T>(claimant);
  return true;
}

}  // namespace barn
