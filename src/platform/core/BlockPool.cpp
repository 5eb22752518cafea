#include "platform/core/BlockPool.h"

#include <mutex>
#include <vector>

namespace barn {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;  // the general allocator's alignment
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Trivial, so that a thread's first allocation needs no guard or destructor registration.
struct ThreadLists {
  FreeBlock* free[kClasses];
  char* chunkAt;
  std::size_t chunkLeft;
};
thread_local ThreadLists lists{};

// Every chunk stays reachable from here until the process ends: blocks may be freed by
// destructors that run during exit, and a thread's free blocks outlive the thread.
std::mutex chunksMutex;
std::vector<void*>* chunks = nullptr;

char* newChunk() {
  void* chunk = ::operator new(kChunkBytes);
  std::lock_guard<std::mutex> lock(chunksMutex);
  if (!chunks) chunks = new std::vector<void*>();
  chunks->push_back(chunk);
  return static_cast<char*>(chunk);
}

std::size_t classOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* BlockPool::allocate(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t index = classOf(size);
  if (FreeBlock* block = lists.free[index]) {
    lists.free[index] = block->next;
    return block;
  }
  const std::size_t bytes = (index + 1) * kGranule;
  if (lists.chunkLeft < bytes) {
    // The rest of the old chunk is too small for this class; it stays unused.
    lists.chunkAt = newChunk();
    lists.chunkLeft = kChunkBytes;
  }
  void* block = lists.chunkAt;
  lists.chunkAt += bytes;
  lists.chunkLeft -= bytes;
  return block;
}

void BlockPool::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  const std::size_t index = classOf(size);
  freed->next = lists.free[index];
  lists.free[index] = freed;
}

}  // namespace barn
