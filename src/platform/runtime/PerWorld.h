#pragma once
// Class-wide values of game classes that start afresh in every world.
#include <cstdint>
#include <memory>

namespace cb {

// The id of the world running on this thread (see World::Current).
std::uint32_t CurrentWorldId();

// The value stored under `key` in the world running on this thread, made by `make`
// on first use and dropped when that world ends.
void* PerWorldValue(const void* key, std::shared_ptr<void> (*make)());

// A class-wide value of a game class that starts afresh in every world, for
// example a kill counter: `static inline thread_local PerWorld<int> KilledCounter;`
// Each world keeps its own value (a world nested on the same thread does not
// disturb the outer one's) and drops it when it ends. The object must be
// thread_local: it remembers where the current world's value lives.
template <class T>
class PerWorld {
 public:
  T& Get() {
    // World ids are never reused, so the remembered value is the current world's
    // while the ids match.
    const std::uint32_t id = CurrentWorldId();
    if (world_ != id) {
      value_ = static_cast<T*>(PerWorldValue(this, [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
      world_ = id;
    }
    return *value_;
  }
  T& operator*() { return Get(); }
  T* operator->() { return &Get(); }
  PerWorld& operator=(const T& value) {
    Get() = value;
    return *this;
  }
  operator T() { return Get(); }  // NOLINT

 private:
  std::uint32_t world_ = 0;  // no world has id 0
  T* value_ = nullptr;
};

}  // namespace cb
