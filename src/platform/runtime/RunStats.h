#pragma once
// Where the wall time of a run goes: reading scene files, the physics step, the
// components' hooks, and everything else. Each moment counts for one phase only:
// a hook run inside the physics step is hook time, a scene read inside a hook is
// read time. Kept by a world only when asked for (World::SetStats), since every
// phase change reads the clock.
#include <chrono>

namespace cb {

struct RunStats {
  using Clock = std::chrono::steady_clock;
  enum Phase { kOther, kParse, kPhysics, kHooks, kPhases };

  Clock::duration spent[kPhases] = {};
  Phase phase = kOther;
  Clock::time_point since = Clock::now();

  // Charges the time since the last change to the phase running, then runs `next`.
  void SwitchTo(Phase next) {
    const Clock::time_point now = Clock::now();
    spent[phase] += now - since;
    since = now;
    phase = next;
  }
  double Seconds(Phase p) const { return std::chrono::duration<double>(spent[p]).count(); }
};

// The phase for the scope's lifetime; nothing without stats or when the phase
// already runs (a hook inside a pass of hooks reads no clock).
class StatsPhase {
 public:
  StatsPhase(RunStats* stats, RunStats::Phase phase) {
    if (!stats || stats->phase == phase) return;
    stats_ = stats;
    previous_ = stats->phase;
    stats->SwitchTo(phase);
  }
  ~StatsPhase() {
    if (stats_) stats_->SwitchTo(previous_);
  }
  StatsPhase(const StatsPhase&) = delete;
  StatsPhase& operator=(const StatsPhase&) = delete;

 private:
  RunStats* stats_ = nullptr;
  RunStats::Phase previous_ = RunStats::kOther;
};

}  // namespace cb
