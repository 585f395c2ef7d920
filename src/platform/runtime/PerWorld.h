#pragma once
// Class-wide values of game classes that start afresh in every world.
#include <cstdint>

namespace cb {

// The id of the world running on this thread (see World::Current).
std::uint32_t CurrentWorldId();

// A class-wide value of a game class that starts afresh in every world, for
// example a kill counter: `static inline thread_local PerWorld<int> KilledCounter;`
template <class T>
class PerWorld {
 public:
  T& Get() {
    const std::uint32_t id = CurrentWorldId();
    if (world_ != id) {
      world_ = id;
      value_ = T{};
    }
    return value_;
  }
  T& operator*() { return Get(); }
  T* operator->() { return &Get(); }
  PerWorld& operator=(const T& value) {
    Get() = value;
    return *this;
  }
  operator T() { return Get(); }  // NOLINT

 private:
  std::uint32_t world_ = 0;
  T value_{};
};

}  // namespace cb
