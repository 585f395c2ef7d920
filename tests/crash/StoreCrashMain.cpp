// store_crash: kills processes that write the progress store, at every step of
// creating a store and then at random moments, thousands of times, and checks after
// each kill that the store opens and holds every write that was acknowledged.
//
// A writer child opens the store (creating it when it is missing), writes values and
// reports each write on a pipe once WriteInt has returned; now and then it closes and
// reopens the store, so kills also land in opening, recovery and the checkpoint on
// close. The parent kills it with SIGKILL after a random delay, opens the store the
// way the game does and compares it with the acknowledged writes. Every so many
// kills the store is removed first, so that kills also land in its creation.
//
// Exit status: 0 when no write was lost and no file refused, 1 otherwise, 2 on a bad
// command line or when the test itself cannot run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/ProgressStore.h"

namespace {

namespace fs = std::filesystem;
using cb::SqliteProgressStore;
using cb::StoreError;
using Step = SqliteProgressStore::CreationStep;

constexpr const char* kUsage =
    "usage: store_crash [--kills N] [--seed N] [--max-delay-ms N] [--fresh-every N] [--dir DIR] [--keep]\n"
    "  --kills N         kills at random moments (default 3000), after one at each creation step\n"
    "  --seed N          the seed of the random moments (default 1)\n"
    "  --max-delay-ms N  a kill comes 0 to N ms after the writer starts (default 20)\n"
    "  --fresh-every N   every Nth kill starts from no store file (default 10)\n"
    "  --dir DIR         where the stores are made (default: a new directory under the temp dir)\n"
    "  --keep            keep the directory (it is kept anyway when something failed)\n";

// The keys a writer writes: the game's own.
constexpr std::array<const char*, 12> kKeys = {
    "MyMode", "MyCurrentLevel_First", "MyCurrentLevel", "Lock2", "Lock1", "MyPlayer", "TotalEarning", "Vehicle2",
    "Coins",  "CurrentStuntCar",      "StuntCar3",      "Reward"};

const char* KeyOf(std::int32_t seq) {
  return kKeys[(static_cast<std::uint32_t>(seq) * 2654435761u >> 8) % kKeys.size()];
}

struct Options {
  long kills = 3000;
  std::uint32_t seed = 1;
  long maxDelayMs = 20;
  long freshEvery = 10;
  std::optional<fs::path> dir;
  bool keep = false;
};

struct Totals {
  long kills = 0;
  long creationStepKills = 0;
  long fromNoFile = 0;
  long acknowledged = 0;
  long lost = 0;
  long refused = 0;
  long unknown = 0;  // values that no writer wrote
};

Step killAt = Step::kDone;

void KillAtStep(Step step) {
  if (step == killAt) ::kill(::getpid(), SIGKILL);
}

// The writer: writes seq, seq+1, ... and acknowledges each on fd once it is stored.
[[noreturn]] void Writer(const fs::path& file, std::int32_t seq, int fd, std::uint32_t seed) {
  std::mt19937 random(seed);
  try {
    for (;;) {
      auto store = SqliteProgressStore::Open(file);
      const int writes = std::uniform_int_distribution<int>(1, 40)(random);
      for (int i = 0; i < writes; ++i, ++seq) {
        store->WriteInt(KeyOf(seq), seq);
        if (::write(fd, &seq, sizeof seq) != sizeof seq) ::_exit(3);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_crash: writer: %s\n", e.what());
  }
  ::_exit(4);
}

void RemoveStore(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-journal", "-shm", "-new", "-new-wal", "-new-journal", "-new-shm"}) {
    std::error_code ec;
    fs::remove(file.string() + suffix, ec);
  }
}

class Crash {
 public:
  Crash(const Options& options, fs::path dir) : options_(options), dir_(std::move(dir)), random_(options.seed) {}

  // One kill at the start of each creation step, from no file and from an empty one.
  void CreationSteps() {
    for (const bool fromEmpty : {false, true}) {
      for (int n = 0; n < SqliteProgressStore::kCreationSteps; ++n) {
        const fs::path file = dir_ / ("step" + std::to_string(n) + (fromEmpty ? "-empty.db" : ".db"));
        if (fromEmpty) std::fclose(std::fopen(file.c_str(), "w"));
        killAt = static_cast<Step>(n);
        const pid_t pid = ::fork();
        if (pid == 0) {
          SqliteProgressStore::SetCreationHook(KillAtStep);
          SqliteProgressStore::Open(file);
          ::_exit(5);  // reached only when the hook did not kill
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status)) Fatal("a creation step was not reached: " + std::string(Name(n)));
        ++totals_.kills;
        ++totals_.creationStepKills;
        // What the kill left must open as a store (made now if it is missing or empty).
        std::error_code ec;
        const bool left = fs::exists(file, ec);
        const std::uintmax_t size = left ? fs::file_size(file, ec) : 0;
        const bool whole = n > static_cast<int>(Step::kRenameIntoPlace);
        if (whole != (size > 0))
          Refuse(file,
                 std::string("after a kill at \"") + Name(n) + "\" the file holds " + std::to_string(size) + " bytes");
        try {
          auto store = SqliteProgressStore::Open(file);
          store->WriteInt("Lock2", 1);
        } catch (const StoreError& e) {
          Refuse(file, std::string("after a kill at \"") + Name(n) + "\": " + e.what());
        }
        for (const char* suffix : {"-new", "-wal", "-journal"}) {
          if (fs::exists(file.string() + suffix, ec))
            Refuse(file, std::string("after a kill at \"") + Name(n) + "\" and a clean open " + file.string() + suffix +
                             " is left");
        }
        RemoveStore(file);
      }
    }
  }

  // Kills at random moments while writer children create, open, write and close.
  void RandomKills() {
    const fs::path file = dir_ / "progress.db";
    std::uniform_int_distribution<long> delay(0, options_.maxDelayMs * 1000);
    for (long k = 0; k < options_.kills; ++k) {
      if (options_.freshEvery > 0 && k % options_.freshEvery == 0) {
        RemoveStore(file);
        expected_.clear();
        ++totals_.fromNoFile;
      }
      int pipeFds[2];
      if (::pipe(pipeFds) != 0) Fatal("pipe: " + std::string(std::strerror(errno)));
      const std::int32_t first = next_;
      const std::uint32_t childSeed = static_cast<std::uint32_t>(random_());
      const pid_t pid = ::fork();
      if (pid < 0) Fatal("fork: " + std::string(std::strerror(errno)));
      if (pid == 0) {
        ::close(pipeFds[0]);
        Writer(file, first, pipeFds[1], childSeed);
      }
      ::close(pipeFds[1]);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random_)));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFSIGNALED(status)) Fatal("the writer ended by itself (status " + std::to_string(status) + ")");
      ++totals_.kills;

      // Every acknowledgement the writer sent before it died.
      std::int32_t acked = first - 1;
      for (std::int32_t seq; ::read(pipeFds[0], &seq, sizeof seq) == sizeof seq;) {
        if (seq != acked + 1) Fatal("acknowledgements out of order");
        acked = seq;
        expected_[KeyOf(seq)] = seq;
        ++totals_.acknowledged;
      }
      ::close(pipeFds[0]);
      // The write after the last acknowledged one may or may not have been stored.
      const std::int32_t inFlight = acked + 1;
      next_ = inFlight + 1;
      Check(file, inFlight);
    }
  }

  const Totals& totals() const { return totals_; }

 private:
  static const char* Name(int step) { return SqliteProgressStore::StepName(static_cast<Step>(step)); }

  [[noreturn]] void Fatal(const std::string& message) {
    std::fprintf(stderr, "store_crash: %s\n", message.c_str());
    std::exit(2);
  }

  void Refuse(const fs::path& file, const std::string& message) {
    ++totals_.refused;
    std::error_code ec;
    const fs::path copy = dir_ / ("refused-" + std::to_string(totals_.refused) + ".db");
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    std::fprintf(stderr, "store_crash: refused (copy in %s): %s\n", copy.c_str(), message.c_str());
  }

  void Check(const fs::path& file, std::int32_t inFlight) {
    std::unique_ptr<SqliteProgressStore> store;
    try {
      store = SqliteProgressStore::Open(file);
    } catch (const StoreError& e) {
      Refuse(file, e.what());
      totals_.lost += static_cast<long>(expected_.size());
      RemoveStore(file);
      expected_.clear();
      return;
    }
    const std::string inFlightKey = KeyOf(inFlight);
    const auto all = store->All();
    std::map<std::string, std::int32_t> stored(all.begin(), all.end());
    for (auto& [key, value] : expected_) {
      auto it = stored.find(key);
      if (it != stored.end() && it->second == value) continue;
      if (it != stored.end() && key == inFlightKey && it->second == inFlight) {
        value = inFlight;  // stored before the kill, not yet acknowledged
        continue;
      }
      ++totals_.lost;
      std::fprintf(stderr, "store_crash: kill %ld: \"%s\" holds %s, acknowledged %d\n", totals_.kills, key.c_str(),
                   it == stored.end() ? "nothing" : std::to_string(it->second).c_str(), value);
      if (it != stored.end()) value = it->second;
    }
    for (const auto& [key, value] : stored) {
      if (expected_.count(key) != 0) continue;
      if (key == inFlightKey && value == inFlight) {
        expected_[key] = value;
        continue;
      }
      ++totals_.unknown;
      std::fprintf(stderr, "store_crash: kill %ld: \"%s\" holds %d, which was never written\n", totals_.kills,
                   key.c_str(), value);
    }
  }

  Options options_;
  fs::path dir_;
  std::mt19937 random_;
  Totals totals_;
  std::map<std::string, std::int32_t> expected_;  // key -> last acknowledged value
  std::int32_t next_ = 1;
};

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](long& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      out = std::strtol(argv[++i], &end, 10);
      return *end == '\0' && out >= 0;
    };
    long n = 0;
    if (arg == "--kills" && number(n)) o.kills = n;
    else if (arg == "--seed" && number(n)) o.seed = static_cast<std::uint32_t>(n);
    else if (arg == "--max-delay-ms" && number(n) && n > 0) o.maxDelayMs = n;
    else if (arg == "--fresh-every" && number(n)) o.freshEvery = n;
    else if (arg == "--dir" && i + 1 < argc) o.dir = argv[++i];
    else if (arg == "--keep") o.keep = true;
    else return std::nullopt;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  fs::path dir;
  if (options->dir) {
    dir = *options->dir;
    std::error_code ec;
    fs::create_directories(dir, ec);
  } else {
    std::string pattern = (fs::temp_directory_path() / "cellbreak-crash-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("store_crash: mkdtemp");
      return 2;
    }
    dir = pattern;
  }
  const auto start = std::chrono::steady_clock::now();
  Crash crash(*options, dir);
  crash.CreationSteps();
  crash.RandomKills();
  const Totals& t = crash.totals();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("kills: %ld (%ld at the steps of creation, %ld rounds from no file)\n", t.kills, t.creationStepKills,
              t.fromNoFile);
  std::printf("writes acknowledged: %ld\nwrites lost: %ld\nfiles refused: %ld\n", t.acknowledged, t.lost, t.refused);
  if (t.unknown != 0) std::printf("values never written: %ld\n", t.unknown);
  std::printf("%.1f s\n", seconds);
  const bool failed = t.lost != 0 || t.refused != 0 || t.unknown != 0;
  if (failed || options->keep || options->dir) {
    std::printf("the stores are in %s\n", dir.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return failed ? 1 : 0;
}
