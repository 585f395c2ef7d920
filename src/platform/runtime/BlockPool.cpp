/*
 * Cuts blocks from a size class's current chunk, making a new chunk when the rest of it is too
 * small.
 */
#include "platform/runtime/BlockPool.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace cb {
namespace {

// Chunks stay reachable here, whichever thread made them.
std::mutex chunksMutex;
std::vector<std::unique_ptr<std::byte[]>>& Chunks() {
  // Never deleted, so blocks stay valid even while static objects are destroyed.
  static auto* chunks = new std::vector<std::unique_ptr<std::byte[]>>();
  return *chunks;
}

}  // namespace

constinit thread_local BlockPool::ThreadPool BlockPool::tPool;

void* BlockPool::SizeClass::Carve(std::size_t bytes) {
  if (static_cast<std::size_t>(end - next) < bytes) {
    std::unique_ptr<std::byte[]> memory(new std::byte[chunk]);
    next = memory.get();
    end = next + chunk;
    chunk = std::min(chunk * 2, kLastChunk);
    // Only the list is shared between threads; the size class is the thread's own.
    const std::lock_guard lock(chunksMutex);
    Chunks().push_back(std::move(memory));
  }
  void* block = next;
  next += bytes;
  return block;
}

}  // namespace cb
