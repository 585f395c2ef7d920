// The soak: a long run in one session, as a console player or a long scenario
// would make it, printing how resident memory and the heap grow. Not a timed test:
// it prints figures, and a growth that keeps rising hour after hour is the fault
// it is there to show.
//
//   cellbreak_soak [--hours H] [--loads N] [--fps F]
//
// First H simulated hours (default 24) of fist fights in prison level index 3:
// the level is played, its inmates fight the player until the level ends, and it
// is played again. Then N scene loads (default 20000) through every scene of the
// build list that reads, in turn.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio/Audio.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "runner/GameClasses.h"
#include "runner/Session.h"

namespace cb {
namespace {

struct Memory {
  double residentMb = 0;
  double heapMb = 0;  // bytes handed out by malloc and not freed
};

Memory Measure() {
  Memory m;
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (statm >> pages >> resident) m.residentMb = resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
  m.heapMb = static_cast<double>(::mallinfo2().uordblks) / (1 << 20);
  return m;
}

class Soak {
 public:
  Soak(std::shared_ptr<const SceneLibrary> scenes, double fps) {
    SessionOptions options;
    options.scenes = std::move(scenes);
    options.fps = fps;
    options.file = "soak";
    session_ = std::make_unique<Session>(options, sink_);
  }

  // Runs one command; a failure is counted (the game goes on, as in the console).
  void Run(std::string_view line) {
    const std::optional<Command> command = ParseCommand(line, ++line_);
    if (!command) return;
    const Outcome outcome = session_->Execute(*command);
    if (!outcome.ok && ++failures_ <= 3)
      std::fprintf(stderr, "  (%.*s: %s)\n", static_cast<int>(line.size()), line.data(),
                   outcome.message.substr(0, 200).c_str());
    sink_.str({});  // nothing printed is kept
  }

  // One fight: the level starts, the inmates join in and fight the player until
  // the level is over.
  void FightRound() {
    Run("set MyCurrentLevel_First 3");
    Run("scene GamePlaykyn");
    Run("tap LevelManagerMasterFirst.ObjectiveOk");
    Run("call LevelHandlers.Convesationfinish");
    Run("move \"/FPS Main/Player\" \"/Level03/Laundry Door\"");
    Run("wait 30");
    ++rounds_;
  }

  Session& session() { return *session_; }
  int Failures() const { return failures_; }
  int Rounds() const { return rounds_; }

 private:
  std::ostringstream sink_;
  std::unique_ptr<Session> session_;
  int line_ = 0;
  int failures_ = 0;
  int rounds_ = 0;
};

void PrintRow(const char* phase, double progress, const Memory& now, const Memory& base, std::size_t sounds,
              double realSeconds) {
  std::printf("%-7s %10.0f %10zu %10.1f %+10.2f %10.1f %+10.2f %8.1f\n", phase, progress, sounds, now.residentMb,
              now.residentMb - base.residentMb, now.heapMb, now.heapMb - base.heapMb, realSeconds);
  std::fflush(stdout);
}

// Every play so far, of every clip that has been among the latest plays.
std::size_t SoundsPlayed(World& world) {
  static std::set<std::string> clips;
  const Audio& audio = world.Service<Audio>();
  for (const PlayedSound& s : audio.Played()) clips.insert(s.clip);
  std::size_t n = 0;
  for (const std::string& clip : clips) n += audio.CountOf(clip);
  return n;
}

}  // namespace
}  // namespace cb

int main(int argc, char** argv) {
  double hours = 24;
  long loads = 20000;
  double fps = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--hours") hours = std::atof(argv[i + 1]);
    else if (flag == "--loads") loads = std::atol(argv[i + 1]);
    else if (flag == "--fps") fps = std::atof(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: cellbreak_soak [--hours H] [--loads N] [--fps F]\n");
      return 2;
    }
  }
  if (argc % 2 == 0 || !(hours >= 0) || loads < 0 || !(fps >= 1)) {
    std::fprintf(stderr, "usage: cellbreak_soak [--hours H] [--loads N] [--fps F]\n");
    return 2;
  }
  using namespace cb;
  RegisterGameClasses();
  const auto scenes = std::make_shared<const SceneLibrary>(std::string(CELLBREAK_SOURCE_DIR) + "/scenes");
  Soak soak(scenes, fps);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

  std::printf("%-7s %10s %10s %10s %10s %10s %10s %8s\n", "phase", "done", "sounds", "rss_MB", "rss_growth", "heap_MB",
              "heap_growth", "real_s");
  // The first round warms the caches (scenes parsed, pools grown): growth counts from there.
  soak.FightRound();
  const Memory base = Measure();
  PrintRow("fight_h", 0, base, base, SoundsPlayed(soak.session().GetWorld()), elapsed());
  for (int hour = 1; hour <= hours; ++hour) {
    while (soak.session().SimulatedSeconds() < hour * 3600.0) soak.FightRound();
    PrintRow("fight_h", hour, Measure(), base, SoundsPlayed(soak.session().GetWorld()), elapsed());
  }

  std::vector<std::string> names;
  for (const std::string& name : scenes->Names()) {
    try {
      scenes->Get(name);
      names.push_back(name);
    } catch (const std::exception& e) {
      std::printf("(left out: %s)\n", e.what());
    }
  }
  if (names.empty()) return 1;
  for (const std::string& name : names) soak.Run("scene \"" + name + "\"");  // each scene read once
  const Memory loadBase = Measure();
  const long step = loads >= 10 ? loads / 10 : 1;
  for (long i = 1; i <= loads; ++i) {
    soak.Run("scene \"" + names[static_cast<std::size_t>(i) % names.size()] + "\"");
    if (i % step == 0 || i == loads)
      PrintRow("loads", static_cast<double>(i), Measure(), loadBase, SoundsPlayed(soak.session().GetWorld()),
               elapsed());
  }
  std::printf("%d fight rounds, %.0f s played in %llu frames, %d commands failed\n", soak.Rounds(),
              soak.session().SimulatedSeconds(), static_cast<unsigned long long>(soak.session().Frames()),
              soak.Failures());
  return 0;
}
