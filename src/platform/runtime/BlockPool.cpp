#include "platform/runtime/BlockPool.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace cb {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // larger blocks come from the heap
constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
constexpr std::size_t kLastChunk = std::size_t{256} << 10;
constexpr std::size_t kClasses = kLargest / kGrain;

struct FreeBlock {
  FreeBlock* next;
};

// Chunks stay reachable here, whichever thread made them.
std::mutex chunksMutex;
std::vector<std::unique_ptr<std::byte[]>>& Chunks() {
  static auto* chunks = new std::vector<std::unique_ptr<std::byte[]>>();
  return *chunks;
}

// Each size has its own run of chunks, so that blocks of one size lie together;
// a size's chunks grow from small (most sizes have few blocks) to large.
struct SizeClass {
  FreeBlock* free = nullptr;
  std::byte* next = nullptr;
  std::byte* end = nullptr;
  std::size_t chunk = kFirstChunk;

  void* Carve(std::size_t bytes) {
    if (static_cast<std::size_t>(end - next) < bytes) {
      std::unique_ptr<std::byte[]> memory(new std::byte[chunk]);
      next = memory.get();
      end = next + chunk;
      chunk = std::min(chunk * 2, kLastChunk);
      const std::lock_guard lock(chunksMutex);
      Chunks().push_back(std::move(memory));
    }
    void* block = next;
    next += bytes;
    return block;
  }
};

struct ThreadPool {
  std::array<SizeClass, kClasses> sizes;
};

thread_local ThreadPool pool;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t k = ClassOf(size);
  SizeClass& sizeClass = pool.sizes[k];
  if (FreeBlock* block = sizeClass.free) {
    sizeClass.free = block->next;
    // The next block of this size is read when it is taken: fetching it now keeps
    // a build that takes many from waiting on each in turn.
    if (sizeClass.free) __builtin_prefetch(sizeClass.free);
    return block;
  }
  return sizeClass.Carve((k + 1) * kGrain);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  SizeClass& sizeClass = pool.sizes[ClassOf(size)];
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = sizeClass.free;
  sizeClass.free = freed;
}

}  // namespace cb
