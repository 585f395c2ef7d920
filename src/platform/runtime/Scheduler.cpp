/*
 * Keeps calls in a heap, earliest due first, and invokes the due ones whose component handle still
 * resolves; the rest are dropped when popped.
 */
#include "platform/runtime/Scheduler.h"

#include "platform/runtime/World.h"

namespace cb {

namespace {
// Absorbs rounding in summed frame times: a call due at 2.0 still runs when now is 1.99999995.
constexpr double kTimeEpsilon = 1e-7;
}

void Scheduler::Add(const Component& target, const MethodInfo& method, double due) {
  heap_.push(Call{due, nextOrder_++, ComponentRef(&target), &method});
}

void Scheduler::RunDue(World& world, double now) {
  const std::uint64_t madeBeforePass = nextOrder_;
  std::vector<Call> later;
  while (!heap_.empty() && heap_.top().due <= now + kTimeEpsilon) {
    Call call = heap_.top();
    heap_.pop();
    if (call.order >= madeBeforePass) {
      later.push_back(call);  // scheduled by a call of this pass: next frame
      continue;
    }
    if (Component* target = call.target.Get()) world.Invoke(*target, *call.method);
  }
  // Put back only after the loop, which would otherwise pop a call that is already due again
  // without end.
  for (const Call& call : later) heap_.push(call);
}

void Scheduler::CancelFor(const Component& target) {
  const ComponentRef ref(&target);
  std::vector<Call> keep;
  while (!heap_.empty()) {
    if (!(heap_.top().target == ref)) keep.push_back(heap_.top());
    heap_.pop();
  }
  for (const Call& call : keep) heap_.push(call);
}

void Scheduler::Clear() { heap_ = {}; }

}  // namespace cb
