/*
 * Hands out aligned memory by moving a pointer through the newest block, and starts another block
 * when a request does not fit.
 */
#include "platform/scene/SceneArena.h"

#include <algorithm>
#include <cstdint>

namespace cb {

void* SceneArena::Allocate(std::size_t bytes, std::size_t align) {
  auto aligned = [&](std::byte* at) {
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(at) % align;
    return offset ? at + (align - offset) : at;
  };
  std::byte* at = next_ ? aligned(next_) : nullptr;
  if (!at || at > end_ || static_cast<std::size_t>(end_ - at) < bytes) {
    // The extra `align` bytes cover the shift to an aligned start: 100000 bytes at alignment 8
    // take a block of 100008.
    const std::size_t size = std::max(kBlockBytes, bytes + align);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    end_ = blocks_.back().get() + size;
    at = aligned(blocks_.back().get());
  }
  next_ = at + bytes;
  return at;
}

}  // namespace cb
