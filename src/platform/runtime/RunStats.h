#pragma once
// Where the wall time of a run goes: reading scene files, the physics step, the
// components' hooks, and everything else. Each moment counts for one phase only:
// a hook run inside the physics step is hook time, a scene read inside a hook is
// read time. Kept by a world only when asked for (World::SetStats), since every
// phase change reads the clock.
#include <chrono>
#include <cstdint>

namespace cb {

struct RunStats {
  enum Phase { kOther, kParse, kPhysics, kHooks, kPhases };

  RunStats() : startTime_(std::chrono::steady_clock::now()), startTicks_(Ticks()), since_(startTicks_) {}

  // Charges the time since the last change to the phase running, then runs `next`.
  void SwitchTo(Phase next) {
    const std::uint64_t now = Ticks();
    spent_[phase_] += now - since_;
    since_ = now;
    phase_ = next;
  }
  Phase Running() const { return phase_; }

  // Closes the count: the seconds since the stats were made, and of each phase.
  double Finish() {
    SwitchTo(kOther);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count();
    const std::uint64_t ticks = since_ - startTicks_;
    secondsPerTick_ = ticks > 0 ? seconds / static_cast<double>(ticks) : 0.0;
    return seconds;
  }
  double Seconds(Phase p) const { return static_cast<double>(spent_[p]) * secondsPerTick_; }

 private:
  // The processor's time-stamp counter where there is one (a third of the cost of
  // the steady clock, as phases change at every hook outside a pass); its rate is
  // taken from the steady clock over the whole run.
  static std::uint64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
  }

  std::chrono::steady_clock::time_point startTime_;
  std::uint64_t startTicks_;
  std::uint64_t since_;
  std::uint64_t spent_[kPhases] = {};
  Phase phase_ = kOther;
  double secondsPerTick_ = 0.0;
};

// The phase for the scope's lifetime; nothing without stats or when the phase
// already runs (a hook inside a pass of hooks reads no clock).
class StatsPhase {
 public:
  StatsPhase(RunStats* stats, RunStats::Phase phase) {
    if (!stats || stats->Running() == phase) return;
    stats_ = stats;
    previous_ = stats->Running();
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
