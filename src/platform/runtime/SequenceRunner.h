#pragma once
// Running sequences of a world, resumed once a frame after the scheduled calls.
// Waits for seconds sit in a timer queue and one-frame waits in a list, so a frame
// looks only at the sequences whose wait is over.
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
  // Resumes, in the order they were started, the sequences whose wait is over.
  void Resume(World& world, std::uint64_t frame, double now);
  void StopFor(const Component& owner);
  void Clear();
  std::size_t Size() const { return live_; }

 private:
  struct Entry {
    Component* owner = nullptr;  // checked through `ref` before use
    ComponentRef ref;
    Sequence::Handle handle;
    std::uint64_t order = 0;           // start order; 0 for a free slot
    std::uint64_t suspendedFrame = 0;  // of its current wait
    std::uint32_t token = 0;           // of its current wait
    bool running = false;
    bool stopped = false;
  };
  // A wait of the entry in `slot`, stale once that entry has waited again, ended
  // or been stopped.
  struct Wait {
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t token;
  };
  struct TimedWait {
    double wakeAt;
    Wait wait;
  };
  // Resumes one entry; returns false when it has ended.
  bool Run(World& world, std::uint32_t slot);
  // Queues the entry's wait after it suspended.
  void Enqueue(std::uint32_t slot);
  void Stop(Entry& e);
  void Free(std::uint32_t slot);
  bool Current(const Wait& w) const {
    const Entry& e = slots_[w.slot];
    return e.order == w.order && e.token == w.token && !e.stopped;
  }

  std::vector<Entry> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<TimedWait> timed_;  // a min-heap on (wakeAt, order)
  std::vector<Wait> nextFrame_;   // one-frame waits
  std::vector<Wait> due_;         // scratch of Resume
  std::vector<TimedWait> held_;   // scratch of Resume
  std::uint64_t nextOrder_ = 1;
  std::size_t live_ = 0;  // entries not stopped
};

}  // namespace cb
