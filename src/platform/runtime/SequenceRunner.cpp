#include "platform/runtime/SequenceRunner.h"

#include <algorithm>
#include <cassert>

#include "platform/runtime/World.h"

namespace cb {

namespace {
constexpr double kTimeEpsilon = 1e-7;
}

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
  entries_.push_back(Entry{&owner, ComponentRef(&owner), h});
  Run(world, entries_.size() - 1);
  if (depth_ == 0) Sweep();
}

bool SequenceRunner::Run(World& world, std::size_t index) {
  Sequence::Handle h = entries_[index].handle;
  entries_[index].running = true;
  ++depth_;
  h.resume();
  --depth_;
  Entry& e = entries_[index];  // the list may have grown meanwhile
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
    } catch (const std::exception& e) {
      if (owner) world.ReportFault(*owner, "a sequence", e.what());
      else world.ReportFault(e.what());
    }
    e.stopped = true;
  }
  if (h.done() || e.stopped) {
    h.destroy();
    e.handle = {};
    e.stopped = true;
    return false;
  }
  return true;
}

void SequenceRunner::Resume(World& world, std::uint64_t frame, double now) {
  const std::size_t n = entries_.size();  // sequences started during the pass wait
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || !e.handle) continue;
    if (!e.ref.Get()) {
      e.stopped = true;
      continue;
    }
    const auto& p = e.handle.promise();
    if (p.suspendedFrame >= frame) continue;
    if (!p.waitsFrame && now + kTimeEpsilon < p.wakeAt) continue;
    Run(world, i);
  }
  if (depth_ == 0) Sweep();
}

void SequenceRunner::StopFor(const Component& owner) {
  for (Entry& e : entries_) {
    if (e.owner != &owner || e.stopped) continue;
    e.stopped = true;
    if (!e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

void SequenceRunner::Sweep() {
  for (Entry& e : entries_)
    if (e.stopped && !e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stopped && !e.running; }),
      entries_.end());
}

void SequenceRunner::Clear() {
  assert(depth_ == 0 && "sequences cleared while one runs");
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

std::size_t SequenceRunner::Size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace cb
