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
  // The common case, a block from a free list, is inline: a level's copies take thousands.
  static void* allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t index = classOf(size);
    FreeBlock* block = lists_.free[index];
    if (!block) return carve(index);
    FreeBlock* next = block->next;
    lists_.free[index] = next;
    // The freed blocks lie scattered: fetch the next one (each of its cache lines) while the
    // caller fills this one, so that a run of copies does not wait on each block in turn.
    if (next)
      for (std::size_t line = 0; line < size; line += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const char*>(next) + line, 1);
    return block;
  }
  static void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size == 0 || size > kLargest) {
      ::operator delete(block);
      return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t index = classOf(size);
    freed->next = lists_.free[index];
    lists_.free[index] = freed;
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kPooled = false;
#else
  static constexpr bool kPooled = true;
#endif
#else
  static constexpr bool kPooled = true;
#endif
  static constexpr std::size_t kGranule = 16;  // the general allocator's alignment
  static constexpr std::size_t kLargest = 512;
  static constexpr std::size_t kClasses = kLargest / kGranule;
  static constexpr std::size_t kCacheLine = 64;

  struct FreeBlock {
    FreeBlock* next;
  };
  // Trivial, so that a thread's first allocation needs no guard or destructor registration.
  struct ThreadLists {
    FreeBlock* free[kClasses];
    char* chunkAt;
    std::size_t chunkLeft;
  };
  static inline thread_local ThreadLists lists_{};

  static std::size_t classOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
  }
  // A new block of the class, cut from the thread's current chunk (or a new one).
  static void* carve(std::size_t index);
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
