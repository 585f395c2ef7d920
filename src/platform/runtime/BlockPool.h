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
  static void* Allocate(std::size_t size);
  static void Release(void* block, std::size_t size) noexcept;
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
