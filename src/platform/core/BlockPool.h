#pragma once

#include <cstddef>
#include <new>

namespace barn {

// Free lists of small blocks by size, for the scene objects and components that levels make
// and drop by the thousand. A freed block goes back to its list instead of to the general
// allocator, and the next copies reuse it: no search, no coalescing. Each thread keeps lists
// of its own; the blocks stay with the process (a level's worth, reused by the next level).
// Sanitizer builds use the general allocator, so that they still see every use after free.
class BlockPool {
 public:
  static void* allocate(std::size_t size);
  static void release(void* block, std::size_t size) noexcept;
};

// A standard allocator over the pool, for the short lists every scene object keeps.
template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= alignof(std::max_align_t), "the pool's blocks have the general alignment");
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(BlockPool::allocate(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) noexcept { BlockPool::release(block, count * sizeof(T)); }
  friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

// Class-level allocation through the pool, for a base class with a virtual destructor (the
// size handed back on delete is the most derived type's).
#define BARN_POOLED_ALLOCATION                                                                 \
  static void* operator new(std::size_t size) {                                                \
    return ::barn::BlockPool::allocate(size);                                                  \
  }                                                                                            \
  static void operator delete(void* block, std::size_t size) noexcept {                        \
    ::barn::BlockPool::release(block, size);                                                   \
  }                                                                                            \
  static void* operator new(std::size_t size, std::align_val_t alignment) {                    \
    return ::operator new(size, alignment);                                                    \
  }                                                                                            \
  static void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept { \
    ::operator delete(block, alignment); /* clang declares the sized form only on request */   \
  }

}  // namespace barn
