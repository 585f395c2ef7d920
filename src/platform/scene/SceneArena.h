#pragma once
// Memory for the trees read from scene files, which are built once and dropped
// whole: taken from the heap in large blocks, handed out in turn, and given back
// all at once when the arena goes, instead of one allocation at a time.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace cb {

class SceneArena {
 public:
  SceneArena() = default;
  SceneArena(const SceneArena&) = delete;
  SceneArena& operator=(const SceneArena&) = delete;

  void* Allocate(std::size_t bytes, std::size_t align);

 private:
  static constexpr std::size_t kBlockBytes = 64 << 10;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

// A container's memory from an arena, or from the heap when it has none. A copy of
// a container takes the heap, so that it may outlive the arena; a move keeps the
// arena, which must then outlive the container.
template <class T>
struct SceneAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  SceneArena* arena = nullptr;

  SceneAllocator() = default;
  explicit SceneAllocator(SceneArena* from) : arena(from) {}
  template <class U>
  SceneAllocator(const SceneAllocator<U>& other) : arena(other.arena) {}  // NOLINT: converts as allocators do

  SceneAllocator select_on_container_copy_construction() const { return {}; }
  T* allocate(std::size_t n) {
    if (!arena) return std::allocator<T>().allocate(n);
    return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (!arena) std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const SceneAllocator<U>& other) const {
    return arena == other.arena;
  }
};

}  // namespace cb
