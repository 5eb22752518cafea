#include "platform/core/BlockPool.h"

#include <mutex>
#include <vector>

namespace barn {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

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

}  // namespace

void* BlockPool::carve(std::size_t index) {
  const std::size_t bytes = (index + 1) * kGranule;
  if (lists_.chunkLeft < bytes) {
    // The rest of the old chunk is too small for this class; it stays unused.
    lists_.chunkAt = newChunk();
    lists_.chunkLeft = kChunkBytes;
  }
  void* block = lists_.chunkAt;
  lists_.chunkAt += bytes;
  lists_.chunkLeft -= bytes;
  return block;
}

}  // namespace barn
