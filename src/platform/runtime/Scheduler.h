#pragma once
// Calls by method name at a time of scaled time. A call dies with its component;
// a later call for the same method never cancels an earlier one.
#include <cstdint>
#include <queue>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/Handle.h"

namespace cb {

class World;

class Scheduler {
 public:
  void Add(const Component& target, const MethodInfo& method, double due);
  // Runs every call due by `now` that was made before this pass began, in order
  // of due time and then of scheduling.
  void RunDue(World& world, double now);
  void CancelFor(const Component& target);
  void Clear();
  std::size_t Size() const { return heap_.size(); }

 private:
  struct Call {
    double due;
    std::uint64_t order;
    ComponentRef target;
    const MethodInfo* method;
  };
  struct Later {
    bool operator()(const Call& a, const Call& b) const { return a.due != b.due ? a.due > b.due : a.order > b.order; }
  };
  std::priority_queue<Call, std::vector<Call>, Later> heap_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace cb
