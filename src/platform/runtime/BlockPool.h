#pragma once
// Memory for the objects and components of worlds. Blocks of one size are cut
// from large chunks one after another, so that objects made one after another lie
// one after another in memory: a frame pass over a hook's components in creation
// order then reads memory in order instead of jumping between scattered heap
// blocks. Freed blocks are reused for the next block of their size on the same
// thread; chunks are kept for the process's life.
#include <cstddef>
#include <new>

namespace cb {

class BlockPool {
 public:
  // The sanitizer builds take every block from the heap, so that AddressSanitizer
  // sees each one on its own.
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
  // Here, not in the .cpp file: a block of a size known where it is asked for is
  // then a few instructions, which many small blocks a scene build takes add up to.
  static void* Allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
    SizeClass& sizeClass = tPool.sizes[ClassOf(size)];
    if (FreeBlock* block = sizeClass.free) {
      sizeClass.free = block->next;
      // The next block of this size is read when it is taken: fetching it now keeps
      // a build that takes many from waiting on each in turn.
      if (sizeClass.free) __builtin_prefetch(sizeClass.free);
      return block;
    }
    return sizeClass.Carve((ClassOf(size) + 1) * kGrain);
  }
  static void Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size == 0 || size > kLargest) {
      ::operator delete(block);
      return;
    }
    SizeClass& sizeClass = tPool.sizes[ClassOf(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
  }

 private:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;  // larger blocks come from the heap
  static constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
  static constexpr std::size_t kLastChunk = std::size_t{256} << 10;
  static constexpr std::size_t kClasses = kLargest / kGrain;
  static constexpr std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

  struct FreeBlock {
    FreeBlock* next;
  };
  // Each size has its own run of chunks, so that blocks of one size lie together;
  // a size's chunks grow from small (most sizes have few blocks) to large.
  struct SizeClass {
    FreeBlock* free = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::size_t chunk = kFirstChunk;
    void* Carve(std::size_t bytes);
  };
  struct ThreadPool {
    SizeClass sizes[kClasses];
  };
  // Made without code at the thread's start, so that reaching it takes no call.
  static constinit thread_local ThreadPool tPool;
};

// The pool as the allocator of a container: the lists that every object holds
// (its children, its components) then cost a block each instead of a heap
// allocation and its free.
template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks have the heap's alignment");
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}  // NOLINT: converts as std::allocator does
  T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { BlockPool::Release(block, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const PoolAllocator& /*a*/, const PoolAllocator<U>& /*b*/) {
    return true;
  }
};

// Gives a class (and its subclasses, whose deleting destructors pass their own
// size) its memory from the pool; an over-aligned one keeps the heap's.
#define CB_POOLED_ALLOCATION                                                                                     \
  static void* operator new(std::size_t size) { return ::cb::BlockPool::Allocate(size); }                        \
  static void operator delete(void* block, std::size_t size) noexcept { ::cb::BlockPool::Release(block, size); } \
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }    \
  static void operator delete(void* block, std::size_t /*size*/, std::align_val_t align) noexcept {              \
    ::operator delete(block, align);                                                                             \
  }

}  // namespace cb
