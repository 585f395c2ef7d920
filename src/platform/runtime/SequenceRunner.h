#pragma once
// Running sequences of a world, resumed once a frame after the scheduled calls.
#include <cstdint>
#include <vector>

#include "platform/runtime/Handle.h"
#include "platform/runtime/Sequence.h"

namespace cb {

class World;

class SequenceRunner {
 public:
  SequenceRunner() = default;
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;
  ~SequenceRunner() { Clear(); }

  // Runs the sequence at once up to its first wait.
  void Start(World& world, Component& owner, Sequence sequence);
  void Resume(World& world, std::uint64_t frame, double now);
  void StopFor(const Component& owner);
  void Clear();
  std::size_t Size() const;

 private:
  struct Entry {
    Component* owner;  // checked through `ref` before use
    ComponentRef ref;
    Sequence::Handle handle;
    bool running = false;
    bool stopped = false;
  };
  // Resumes one entry; returns false when it has ended.
  bool Run(World& world, std::size_t index);
  void Sweep();
  std::vector<Entry> entries_;
  int depth_ = 0;  // nested Resume/Start calls in progress
};

}  // namespace cb
