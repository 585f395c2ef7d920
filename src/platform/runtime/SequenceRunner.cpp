#include "platform/runtime/SequenceRunner.h"

#include <algorithm>
#include <cassert>

#include "platform/runtime/World.h"

namespace cb {

namespace {
constexpr double kTimeEpsilon = 1e-7;

// For the heap: the greater wait is the later one.
bool Later(const auto& a, const auto& b) {
  return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.wait.order > b.wait.order;
}
}  // namespace

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  const World& world = World::Current();
  auto& p = h.promise();
  p.waitsFrame = false;
  p.wakeAt = world.Time().time + seconds;
  p.suspendedFrame = world.FrameCount();
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
  const World& world = World::Current();
  auto& p = h.promise();
  p.waitsFrame = true;
  p.suspendedFrame = world.FrameCount();
}

void SequenceRunner::Start(World& world, Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return;
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Entry& e = slots_[slot];
  e.owner = &owner;
  e.ref = ComponentRef(&owner);
  e.handle = h;
  e.order = nextOrder_++;
  e.running = false;
  e.stopped = false;
  ++live_;
  if (Run(world, slot)) Enqueue(slot);
}

bool SequenceRunner::Run(World& world, std::uint32_t slot) {
  Sequence::Handle h = slots_[slot].handle;
  slots_[slot].running = true;
  h.resume();
  Entry& e = slots_[slot];  // the table may have grown meanwhile
  e.running = false;
  if (std::exception_ptr error = h.promise().error) {
    h.promise().error = nullptr;
    Component* owner = e.ref.Get();
    try {
      std::rethrow_exception(error);
    } catch (const SceneDataFault& fault) {
      if (fault.Owner()) world.ReportFault(*fault.Owner(), "a sequence", fault.Field(), fault.what());
      else if (owner) world.ReportFault(*owner, "a sequence", fault.Field(), fault.what());
      else world.ReportFault(fault.what());
    } catch (const std::exception& ex) {
      if (owner) world.ReportFault(*owner, "a sequence", ex.what());
      else world.ReportFault(ex.what());
    }
    Stop(slots_[slot]);
  }
  Entry& after = slots_[slot];
  if (h.done() || after.stopped) {
    Stop(after);
    Free(slot);
    return false;
  }
  return true;
}

void SequenceRunner::Enqueue(std::uint32_t slot) {
  Entry& e = slots_[slot];
  const auto& p = e.handle.promise();
  e.suspendedFrame = p.suspendedFrame;
  const Wait w{e.order, slot, ++e.token};
  if (p.waitsFrame) {
    nextFrame_.push_back(w);
  } else {
    timed_.push_back(TimedWait{p.wakeAt, w});
    std::push_heap(timed_.begin(), timed_.end(), Later<TimedWait, TimedWait>);
  }
}

void SequenceRunner::Resume(World& world, std::uint64_t frame, double now) {
  // What is due is known before any runs: a wait changes only when its own
  // sequence runs, and sequences started during the pass wait for the next one.
  due_.clear();
  std::size_t keep = 0;
  for (const Wait& w : nextFrame_) {
    if (!Current(w)) continue;
    if (slots_[w.slot].suspendedFrame < frame) due_.push_back(w);
    else nextFrame_[keep++] = w;
  }
  nextFrame_.resize(keep);
  bool timedDue = false;
  while (!timed_.empty() && !(now + kTimeEpsilon < timed_.front().wakeAt)) {
    std::pop_heap(timed_.begin(), timed_.end(), Later<TimedWait, TimedWait>);
    const TimedWait t = timed_.back();
    timed_.pop_back();
    if (!Current(t.wait)) continue;
    if (slots_[t.wait.slot].suspendedFrame < frame) {
      due_.push_back(t.wait);
      timedDue = true;
    } else {
      held_.push_back(t);  // a seconds wait begun this frame resumes next frame at the earliest
    }
  }
  for (const TimedWait& t : held_) {
    timed_.push_back(t);
    std::push_heap(timed_.begin(), timed_.end(), Later<TimedWait, TimedWait>);
  }
  held_.clear();
  // Frame waits come back in the order they ran, so often nothing needs sorting.
  const auto byOrder = [](const Wait& a, const Wait& b) { return a.order < b.order; };
  if (timedDue || !std::is_sorted(due_.begin(), due_.end(), byOrder)) std::sort(due_.begin(), due_.end(), byOrder);

  std::vector<Wait> due;
  due.swap(due_);
  for (const Wait& w : due) {
    if (!Current(w)) continue;
    Entry& e = slots_[w.slot];
    if (!e.ref.Get()) {
      Stop(e);
      Free(w.slot);
      continue;
    }
    if (Run(world, w.slot)) Enqueue(w.slot);
  }
  due.swap(due_);

  // Waits of stopped sequences are dropped as they come up; when they pile up
  // (long waits stopped early), the queue is rebuilt without them.
  if (timed_.size() > 2 * live_ + 64) {
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), [this](const TimedWait& t) { return !Current(t.wait); }),
                 timed_.end());
    std::make_heap(timed_.begin(), timed_.end(), Later<TimedWait, TimedWait>);
  }
}

void SequenceRunner::Stop(Entry& e) {
  if (e.stopped) return;
  e.stopped = true;
  --live_;
}

void SequenceRunner::Free(std::uint32_t slot) {
  Entry& e = slots_[slot];
  assert(e.stopped && !e.running);
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.ref = ComponentRef();
  e.owner = nullptr;
  e.order = 0;
  free_.push_back(slot);
}

void SequenceRunner::StopFor(const Component& owner) {
  for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
    Entry& e = slots_[slot];
    if (e.order == 0 || e.owner != &owner || e.stopped) continue;
    Stop(e);
    // A running one is freed when it comes back to its runner.
    if (!e.running) Free(slot);
  }
}

void SequenceRunner::Clear() {
  for (const Entry& e : slots_) assert(!e.running && "sequences cleared while one runs");
  for (Entry& e : slots_)
    if (e.handle) e.handle.destroy();
  slots_.clear();
  free_.clear();
  timed_.clear();
  nextFrame_.clear();
  due_.clear();
  live_ = 0;
}

}  // namespace cb
