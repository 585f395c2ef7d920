/*
 * Turns the command line into one of three modes, console, scenario run or browser server, and
 * returns the process's exit status. RunnerMain parses the options, registers the game's classes,
 * loads the scene library and opens a persistent store where the mode calls for one, then hands
 * over. RunFiles parses all its files first, plays them on one or more threads, prints their
 * output in file order and writes the reports last. Bad options travel as a UsageError from
 * ParseCommandLine to RunnerMain.
 */
#include "runner/Main.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "platform/engine/services/DeviceClock.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "runner/Console.h"
#include "runner/Coverage.h"
#include "runner/GameClasses.h"
#include "runner/JUnitReport.h"
#include "runner/Scenario.h"
#include "runner/Script.h"
#include "runner/Session.h"
#include "runner/WebServer.h"

namespace cb {

namespace {

// The usage text below promises these numbers to scripts. kExitUsage also covers a store that
// cannot be opened and a report or snapshot directory that cannot be written.
constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: cellbreak [play] [OPTIONS]        the interactive console, from the scene \"Startkyn\"\n"
    "       cellbreak run [OPTIONS] FILE|DIR...  play scenario files (a directory: its *.scn files,\n"
    "                                        recursively, in name order), each from a fresh world\n"
    "                                        and a fresh empty store\n"
    "       cellbreak serve [OPTIONS]         a browser view of the game, to watch and play\n"
    "\n"
    "options:\n"
    "  --scenes DIR       the scene directory (default: $CELLBREAK_SCENES, else the shipped scenes/)\n"
    "  --store FILE       the progress store (console: default $CELLBREAK_STORE, else the\n"
    "                     per-user store; run: every file plays on FILE in turn, else on an\n"
    "                     empty store of its own)\n"
    "  --fresh-store      run: accepted for older scripts; every file has a fresh store anyway\n"
    "  --seed N           the seed of the game's random source (default 1)\n"
    "  --fps N            the frame rate that waiting runs at (default 60)\n"
    "  --clock YYYY-MM-DDTHH:MM  the wall-clock time the game sees at the start (default: for\n"
    "                     'run' 2026-01-01T10:00, so that every run shows the same; for the\n"
    "                     console the real local time)\n"
    "  --trace            print every event: scene loads, objects shown and hidden, labels,\n"
    "                     store writes, time scale and volume, sounds, adverts, web addresses,\n"
    "                     diagnostics\n"
    "  --trace-filter KINDS  trace only these kinds of events, between commas: scene, store,\n"
    "                     show (and hide), label, sound, ad, url, log, timescale, volume,\n"
    "                     fault, app, watch (implies --trace; commands are still shown)\n"
    "  --format text|jsonl  the output format (default text)\n"
    "  -j N               play N scenario files at once, each in its own world\n"
    "  --junit FILE       write a JUnit XML report, one test case per scenario file\n"
    "  --stats            run: after each file, its frames, simulated seconds, wall time,\n"
    "                     simulated seconds per real second, and the shares of the wall time\n"
    "                     spent reading scene files, in the physics step and in hooks\n"
    "  --snapshots DIR    for every failed file, write the drawing of the game at the failure\n"
    "                     to DIR (FILE-LINE.svg; the JUnit case names it as an attachment)\n"
    "  --coverage FILE    run: write what the files reached of the game to FILE (JSON) and\n"
    "                     print its summary: scenes loaded, levels played per campaign,\n"
    "                     buttons pressed of those offered, named methods called per class\n"
    "  --port N           serve: the port (default 8080; 0 picks a free one)\n"
    "  --bind ADDRESS     serve: listen on ADDRESS instead of 127.0.0.1 only (anyone who can\n"
    "                     reach it and has the printed token can drive the game)\n"
    "  --help, --version\n"
    "\n"
    "exit status: 0 every expectation held, 1 one failed, a file was empty or the game met bad\n"
    "scene data, 2 a bad command line, a script that does not parse (the other files still\n"
    "play) or a run that played no command at all.\n"
    "In the console, 'help' lists the commands of the scenario language.\n";

// An empty optional means that the option was not given, which keeps that case apart from an empty
// value. The other members start at the defaults the usage text names.
struct CommandLine {
  enum class Mode { Console, Run, Serve } mode = Mode::Console;
  std::vector<std::string> files;
  std::optional<std::string> scenes;
  std::optional<std::string> store;
  bool freshStore = false;
  std::uint32_t seed = 1;
  double fps = 60.0;
  std::optional<LocalDateTime> clock;  // empty: the mode's default
  bool trace = false;
  std::vector<std::string> traceKinds;
  OutputFormat format = OutputFormat::Text;
  int jobs = 1;
  std::optional<std::string> junit;
  std::optional<std::string> snapshots;
  std::optional<std::string> coverage;
  bool stats = false;
  int port = 8080;
  std::string bind = "127.0.0.1";
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

// Leaves the checks of single values to CLI11, then checks the rules that span several options.
// The first problem is thrown as a UsageError. The strings bound to options here are filled during
// app.parse, so they must stay alive until it returns.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  CLI::App app{"cellbreak"};
  app.set_help_flag();  // the usage text above is the help
  app.fallthrough();    // options may stand before or after the subcommand
  // An ordinary flag, since the built-in help flag was removed above: parsing then ends normally
  // and RunnerMain prints the help.
  app.add_flag("-h,--help", cl.help);
  app.add_flag("--version", cl.version);
  std::string scenes, store, format = "text", junit, clock;
  CLI::Option* scenesOption = app.add_option("--scenes", scenes);
  CLI::Option* storeOption = app.add_option("--store", store);
  app.add_flag("--fresh-store", cl.freshStore);
  app.add_option("--seed", cl.seed);
  // A value outside the range makes the parse throw, so --fps 0 never reaches the game.
  app.add_option("--fps", cl.fps)->check(CLI::Range(1.0, 10000.0));
  CLI::Option* clockOption = app.add_option("--clock", clock);
  app.add_flag("--trace", cl.trace);
  std::string traceFilter;
  CLI::Option* traceFilterOption = app.add_option("--trace-filter", traceFilter);
  app.add_option("--format", format)->check(CLI::IsMember({"text", "jsonl"}));
  app.add_option("-j,--jobs", cl.jobs)->check(CLI::Range(1, 1024));
  CLI::Option* junitOption = app.add_option("--junit", junit);
  std::string snapshots;
  CLI::Option* snapshotsOption = app.add_option("--snapshots", snapshots);
  std::string coverage;
  CLI::Option* coverageOption = app.add_option("--coverage", coverage);
  app.add_flag("--stats", cl.stats);
  CLI::App* run = app.add_subcommand("run");
  // Not marked as required, so that "run --help" works without a file; the check for an empty list
  // comes further down.
  run->add_option("files", cl.files);
  app.add_subcommand("play");
  CLI::App* serve = app.add_subcommand("serve");
  serve->add_option("--port", cl.port)->check(CLI::Range(0, 65535));
  serve->add_option("--bind", cl.bind);
  // At most one subcommand. None at all means the console, just as "play" does.
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    throw UsageError{e.what()};
  }
  cl.mode = run->parsed()     ? CommandLine::Mode::Run
            : serve->parsed() ? CommandLine::Mode::Serve
                              : CommandLine::Mode::Console;
  // count() tells whether the option stood on the command line; only then does the optional get a
  // value.
  if (scenesOption->count()) cl.scenes = scenes;
  if (storeOption->count()) cl.store = store;
  if (junitOption->count()) cl.junit = junit;
  if (clockOption->count()) {
    cl.clock = DeviceClock::Parse(clock);
    if (!cl.clock) throw UsageError{"--clock: '" + clock + "' is no date and time of the form 2026-12-23T15:07"};
  }
  if (snapshotsOption->count()) cl.snapshots = snapshots;
  if (coverageOption->count()) cl.coverage = coverage;
  cl.format = format == "jsonl" ? OutputFormat::Jsonl : OutputFormat::Text;
  if (traceFilterOption->count()) {
    // The names a tester thinks in: "show" is both show and hide, "ad" an advert.
    const std::vector<std::pair<std::string, std::vector<std::string>>> known = {
        {"scene", {"scene"}},         {"store", {"store"}},   {"show", {"show", "hide"}}, {"label", {"label"}},
        {"sound", {"sound"}},         {"ad", {"advert"}},     {"url", {"url"}},           {"log", {"log"}},
        {"timescale", {"timescale"}}, {"volume", {"volume"}}, {"fault", {"fault"}},       {"app", {"app"}},
        {"watch", {"watch"}}};
    std::string names;
    for (const auto& [name, kinds] : known) names += (names.empty() ? "" : ", ") + name;
    std::size_t at = 0;
    // The bound includes the end of the text, so an empty word is looked at and refused too.
    // "scene,ad" gives "scene" with the next start at 6, then "ad" with the next start at 9, which
    // ends the loop; "scene," gives "scene" and then an empty word, which is no known kind.
    while (at <= traceFilter.size()) {
      // Without a further comma, find returns npos, and the smaller value is the end of the text.
      const std::size_t comma = std::min(traceFilter.find(',', at), traceFilter.size());
      const std::string word = traceFilter.substr(at, comma - at);
      const auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == word; });
      if (it == known.end())
        throw UsageError{"--trace-filter: no kind '" + word + "' (kinds, between commas: " + names + ")"};
      cl.traceKinds.insert(cl.traceKinds.end(), it->second.begin(), it->second.end());
      at = comma + 1;
    }
    // Naming kinds turns tracing on, so --trace need not be given as well.
    cl.trace = true;
  }
  // Help and version return before the checks across options, so --help also works beside options
  // that do not fit together.
  if (cl.help || cl.version) return cl;
  if (cl.mode == CommandLine::Mode::Run && cl.files.empty()) throw UsageError{"'run' needs at least one scenario file"};
  // Tests the value, not whether the option was given: "-j 1" equals the default and passes in
  // every mode.
  if (cl.mode != CommandLine::Mode::Run && (cl.junit || cl.jobs != 1))
    throw UsageError{"-j and --junit are for 'cellbreak run'"};
  if (cl.mode == CommandLine::Mode::Serve && cl.freshStore)
    throw UsageError{"serve gives every page a fresh store unless --store FILE is given"};
  if (cl.mode != CommandLine::Mode::Run && cl.snapshots) throw UsageError{"--snapshots is for 'cellbreak run'"};
  if (cl.mode != CommandLine::Mode::Run && cl.coverage) throw UsageError{"--coverage is for 'cellbreak run'"};
  if (cl.mode != CommandLine::Mode::Run && cl.stats) throw UsageError{"--stats is for 'cellbreak run'"};
  if (cl.store && cl.freshStore) throw UsageError{"--store and --fresh-store exclude each other"};
  if (cl.jobs > 1 && cl.store)
    throw UsageError{"-j and --store exclude each other: the files would play on one store at once"};
  return cl;
}

// The shipped scenes: beside the sources this program was built from, or beside
// the program (<prefix>/scenes next to <prefix>/build/cellbreak).
std::optional<std::filesystem::path> DefaultScenes() {
  namespace fs = std::filesystem;
  // The error-code overloads make a missing path an ordinary "no" instead of an exception.
  std::error_code ec;
  // The environment variable is taken as it is, without looking for build.yaml; RunnerMain still
  // checks that the directory exists.
  if (const char* env = std::getenv("CELLBREAK_SCENES"); env && *env) return fs::path(env);
  const fs::path source = CELLBREAK_SCENES_DIR;
  if (fs::exists(source / "build.yaml", ec)) return source;
  // On Linux this link names the running program. For /opt/cb/build/cellbreak the candidates are
  // /opt/cb/scenes and then /opt/cb/build/scenes.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& candidate : {exe.parent_path().parent_path() / "scenes", exe.parent_path() / "scenes"})
      if (fs::exists(candidate / "build.yaml", ec)) return candidate;
  }
  return std::nullopt;
}

// A file a run plays, with its names in the report.
struct RunFile {
  std::string path;
  std::string caseName;   // the path from the directory given, or as given
  std::string className;  // its folder, '.' between the parts
};

// The files a run plays: a directory stands for its *.scn files, recursively, in
// name order; other arguments are taken as given.
std::vector<RunFile> ExpandFiles(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  // Joins the parts of a path with dots and leaves out the empty, ".", ".." and root parts:
  // "menus/./garage" gives "menus.garage".
  auto folder = [](const fs::path& p) {
    std::string name;
    for (const fs::path& part : p) {
      const std::string s = part.string();
      if (s.empty() || s == "." || s == ".." || s == "/") continue;
      name += (name.empty() ? "" : ".") + s;
    }
    return name;
  };
  std::vector<RunFile> files;
  for (const std::string& arg : args) {
    std::error_code ec;
    // A path that does not exist is no directory either, so it is kept as a file here and not
    // reported yet.
    if (!fs::is_directory(arg, ec)) {
      const fs::path path = fs::path(arg).lexically_normal();
      // "tests/menus/a.scn" gets the case name "a.scn" and the class "menus"; a bare "a.scn" has
      // no parent folder and gets "scenarios".
      const std::string parent = path.parent_path().filename().string();
      files.push_back({arg, path.filename().string(), parent.empty() ? "scenarios" : parent});
      continue;
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".scn" && it->is_regular_file(ec)) found.push_back(it->path());
    // A directory walk has no fixed order, so without sorting the play order could differ between
    // machines.
    std::sort(found.begin(), found.end());
    const fs::path top = fs::path(arg).lexically_normal();
    std::string topName = top.filename().string();
    // A path with a trailing slash, such as "tests/", has an empty file name; its parent path then
    // gives "tests".
    if (topName.empty()) topName = top.parent_path().filename().string();
    for (const fs::path& p : found) {
      // For the argument "tests", the file "tests/menus/a.scn" is reported as "menus/a.scn" of
      // class "menus", while "tests/b.scn" has no inner folder and takes the class "tests".
      const fs::path relative = p.lexically_relative(arg);
      const std::string inner = folder(relative.parent_path());
      files.push_back({p.string(), relative.string(),
                       !inner.empty()     ? inner
                       : !topName.empty() ? topName
                                          : "scenarios"});
    }
  }
  return files;
}

// Plays the files and returns the exit status. `store` may be null, which is what RunnerMain
// passes when no --store was given. Failures of single files do not stop the others; they are kept
// in `results` and weighed at the end.
int RunFiles(const CommandLine& cl, const std::shared_ptr<const SceneLibrary>& scenes, ProgressStore* store) {
  // Taken before anything is parsed or played, so the report carries the time the run started.
  const JUnitReport::Run started = JUnitReport::Now();
  const std::vector<RunFile> files = ExpandFiles(cl.files);
  if (files.empty()) {
    std::cerr << "cellbreak: no scenario files to play (a directory gives its *.scn files)\n";
    return kExitUsage;
  }
  // Every file is parsed before anything is played; one that does not parse is a
  // failed file, and the others still play.
  std::vector<Script> scripts(files.size());
  std::vector<std::optional<std::string>> parseErrors(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      scripts[i] = Script::Load(files[i].path);
      // Set after Load, because the assignment replaces the whole Script. The handler below sets
      // it as well, since a file that fails to parse is still reported by name.
      scripts[i].file = files[i].path;
    } catch (const ScriptError& e) {
      scripts[i].file = files[i].path;
      // A line number of 0 or less means that the error belongs to no line, and the message then
      // names only the file.
      parseErrors[i] = e.Line() > 0 ? fmt::format("{}:{}: {}", files[i].path, e.Line(), e.Message())
                                    : fmt::format("{}: {}", files[i].path, e.Message());
    }
  }

  ScenarioOptions options;
  options.scenes = scenes;
  options.store = store;
  options.seed = cl.seed;
  options.fps = cl.fps;
  options.trace = cl.trace;
  options.traceKinds = cl.traceKinds;
  options.format = cl.format;
  options.stats = cl.stats;
  // Without --clock, the default of ScenarioOptions stays in force.
  if (cl.clock) options.clock = *cl.clock;
  options.coverage = cl.coverage.has_value();
  if (cl.snapshots) {
    std::error_code ec;
    // Made before the first file plays, so a bad directory ends the run at once. The is_directory
    // test also refuses a path that exists but is something else.
    std::filesystem::create_directories(*cl.snapshots, ec);
    if (ec || !std::filesystem::is_directory(*cl.snapshots, ec)) {
      std::cerr << fmt::format("cellbreak: cannot make the snapshot directory {}\n", *cl.snapshots);
      return kExitUsage;
    }
    options.snapshotDir = *cl.snapshots;
  }

  // Sized in full before the threads start: each worker writes only the elements of the files it
  // took, and the vector never grows, so the results need no lock.
  std::vector<ScenarioResult> results(scripts.size());
  // One promise per file: setting it hands the finished result over to the printing loop, which
  // waits on the matching future.
  std::vector<std::promise<void>> done(scripts.size());
  std::vector<std::future<void>> ready;
  ready.reserve(done.size());
  for (auto& p : done) ready.push_back(p.get_future());
  // Shared by the workers; each increment gives out one index, so no file is played twice.
  std::atomic<std::size_t> next{0};
  // A file that plays nothing: its reason, then its closing line, as a played file's.
  auto fail = [&](std::size_t i, std::string why, std::string_view summary) {
    // Fills in what Scenario::Run would have supplied, the printed output included. In JSONL that
    // is a failure object followed by a result object with zero commands played, where "of" is the
    // number of commands parsed. The worker adds the case names, and in two of the cases a failure
    // type, afterwards.
    ScenarioResult& r = results[i];
    r.file = scripts[i].file;
    r.passed = false;
    r.failure = std::move(why);
    if (cl.format == OutputFormat::Jsonl) {
      r.output =
          fmt::format("{{\"file\":{},\"kind\":\"failure\",\"text\":{}}}\n", JsonQuote(r.file), JsonQuote(r.failure));
      r.output += fmt::format(
          "{{\"file\":{},\"kind\":\"result\",\"passed\":false,\"commands\":0,\"of\":{},\"frames\":0,"
          "\"simulated\":0.000,\"real\":0.000}}\n",
          JsonQuote(r.file), scripts[i].commands.size());
    } else {
      r.output = fmt::format("{}\nFAIL {} ({})\n", r.failure, r.file, summary);
    }
  };
  auto worker = [&] {
    // Two workers starting together get 0 and 1, and each comes back for the next free index when
    // its file is done. An index past the end stops the worker.
    for (std::size_t i = next++; i < scripts.size(); i = next++) {
      if (parseErrors[i]) {
        fail(i, *parseErrors[i], "does not parse");
        results[i].failureType = "script error";
      } else if (scripts[i].commands.empty() && !scripts[i].skip) {
        // Only for scripts without a skip mark; an empty script that has one goes on to
        // Scenario::Run.
        fail(i, fmt::format("{}: the file has no commands to play", scripts[i].file), "no commands");
        results[i].failureType = "empty script";
      } else {
        try {
          results[i] = Scenario::Run(scripts[i], options);
        } catch (const std::exception& e) {
          // An exception that left a worker thread would end the whole process, so it becomes a
          // failure of this one file.
          fail(i, fmt::format("{}: {}", scripts[i].file, e.what()), "stopped");
        }
      }
      // Set after playing, because the assignment from Scenario::Run replaces the whole element.
      results[i].caseName = files[i].caseName;
      results[i].className = files[i].className;
      // Has to come last: from here on the printing loop may read this result. It is reached on
      // each path above, as a promise left unset would keep that loop waiting.
      done[i].set_value();
    }
  };
  // No more threads than files: -j 8 with 3 files starts 3. With a single one, the worker runs on
  // this thread and no pool is made.
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(cl.jobs), scripts.size());
  std::vector<std::thread> pool;
  if (threads > 1)
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  else worker();
  // Output in file order, each file's as soon as it and the files before it are done.
  std::size_t failed = 0;
  std::size_t commandsPlayed = 0;
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    ready[i].wait();
    // Flushed after each file, so someone watching a long run sees the output as it is released.
    std::cout << results[i].output << std::flush;
    failed += results[i].passed ? 0 : 1;
    commandsPlayed += results[i].commandsRun;
    skipped += results[i].skipped ? 1 : 0;
  }
  // The threads must be joined before `pool` goes away, since destroying a joinable std::thread
  // ends the program.
  for (std::thread& t : pool) t.join();
  // Skipped files are counted apart from passed ones: 10 files with 2 failed and 1 skipped read "7
  // of 10 scenario files passed, 1 skipped". A single file gets no such line.
  if (cl.format == OutputFormat::Text && scripts.size() > 1)
    std::cout << fmt::format("{} of {} scenario files passed{}\n", scripts.size() - failed - skipped, scripts.size(),
                             skipped ? fmt::format(", {} skipped", skipped) : std::string());
  if (cl.coverage) {
    Coverage all;
    // Runs after the join, on this thread alone, so merging needs no lock.
    for (const ScenarioResult& r : results) all.Merge(r.coverage);
    std::ofstream file(*cl.coverage, std::ios::binary | std::ios::trunc);
    file << all.Json(scenes->Names());
    // Closing writes out what is still buffered, so the test below also catches a disk that fills
    // up at the very end.
    file.close();
    if (!file) {
      std::cerr << fmt::format("cellbreak: cannot write the coverage file {}\n", *cl.coverage);
      return kExitUsage;
    }
    // Kept out of JSONL output, where a reader expects one object per line.
    if (cl.format == OutputFormat::Text)
      std::cout << all.Summary(scenes->Names()) << "(written to " << *cl.coverage << ")\n";
  }
  if (cl.junit) {
    std::string error;
    if (!JUnitReport::Write(*cl.junit, results, started, &error)) {
      std::cerr << "cellbreak: " << error << '\n';
      return kExitUsage;
    }
  }
  const bool parseFailed = std::any_of(parseErrors.begin(), parseErrors.end(), [](const auto& e) { return !!e; });
  // Comes after the reports, so that the files which did play are still in them, and before the
  // test for failed files, so a script that does not parse gives 2 even when others gave a plain
  // failure.
  if (parseFailed) return kExitUsage;
  // A run whose files were all skipped on purpose is not an empty run and goes on to the normal
  // result.
  if (commandsPlayed == 0 && skipped == 0) {
    std::cerr << "cellbreak: the run played no command of any file\n";
    return kExitUsage;
  }
  return failed ? kExitFailed : kExitPassed;
}

}  // namespace

// Sets things up in a fixed order: options, classes, scene directory, scene library, names for
// parsing, store, and then the mode. Each step returns its own exit status when it fails, so the
// later ones can rely on the earlier.
int RunnerMain(int argc, char** argv) {
  // A write past the file-size limit then fails with EFBIG, which the store reports
  // like a full disk, instead of killing the process before it can say anything.
  ::signal(SIGXFSZ, SIG_IGN);
  CommandLine cl;
  try {
    cl = ParseCommandLine(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "cellbreak: " << e.message << "\n(cellbreak --help tells more)\n";
    return kExitUsage;
  }
  // Answered before the scene directory is looked for, so help and version work on a machine
  // without one.
  if (cl.help) {
    std::cout << kUsage;
    return kExitPassed;
  }
  if (cl.version) {
    std::cout << "cellbreak " << CELLBREAK_VERSION << '\n';
    return kExitPassed;
  }

  // Comes before the scene library is built and any script is read, because both the scenes and
  // the input-name checks look classes up by name.
  RegisterGameClasses();

  const std::optional<std::filesystem::path> sceneDir = cl.scenes ? std::filesystem::path(*cl.scenes) : DefaultScenes();
  if (!sceneDir) {
    std::cerr << "cellbreak: cannot find the scene directory; give --scenes DIR or set CELLBREAK_SCENES\n";
    return kExitUsage;
  }
  std::error_code ec;
  // Covers a directory given by option or environment as well, neither of which has been checked
  // so far.
  if (!std::filesystem::is_directory(*sceneDir, ec)) {
    std::cerr << fmt::format("cellbreak: the scene directory {} does not exist\n", sceneDir->string());
    return kExitUsage;
  }
  std::shared_ptr<const SceneLibrary> scenes;
  try {
    scenes = std::make_shared<const SceneLibrary>(*sceneDir);
  } catch (const std::exception& e) {
    std::cerr << "cellbreak: " << e.what() << '\n';
    return kExitFailed;  // a broken build list is bad scene data
  }

  // Scripts parsed here (run, console) have their scene names checked as they are read.
  const SceneNamesForParsing sceneNames(scenes->Names());
  // Holds a plain pointer to the library. It is declared after `scenes` and so destroyed before
  // it, and like sceneNames it lives until the chosen mode has returned.
  const InputNamesForParsing inputNames(scenes.get());

  // Owns the opened store for the whole of the chosen mode, which gets only a plain pointer. It
  // stays null when the mode is to use a fresh store.
  std::unique_ptr<SqliteProgressStore> persistent;
  // A run is a test run: each file gets an empty store unless --store names one.
  if (cl.mode == CommandLine::Mode::Console ? !cl.freshStore : cl.store.has_value()) {
    try {
      // The default path is reached only by the console: run and serve come here only when --store
      // was given.
      persistent = SqliteProgressStore::Open(cl.store ? std::filesystem::path(*cl.store) : DefaultStorePath());
    } catch (const StoreError& e) {
      std::cerr << "cellbreak: " << e.what() << '\n';
      return kExitUsage;
    }
  }

  if (cl.mode == CommandLine::Mode::Run) return RunFiles(cl, scenes, persistent.get());
  if (cl.mode == CommandLine::Mode::Serve) {
    WebServerOptions options;
    options.scenes = scenes;
    // Null unless --store was given.
    options.store = persistent.get();
    options.bind = cl.bind;
    options.port = cl.port;
    options.seed = cl.seed;
    options.fps = cl.fps;
    options.clock = cl.clock;  // the real local time unless fixed
    return ServeMain(options, std::cout, std::cerr);
  }

  // Stands in when no persistent store was opened, and is declared before the session so that it
  // outlives it.
  MemoryProgressStore fresh;
  SessionOptions options;
  options.scenes = scenes;
  // The cast gives both branches one type; the two store classes would not convert to each other
  // by themselves.
  options.store = persistent ? static_cast<ProgressStore*>(persistent.get()) : &fresh;
  options.seed = cl.seed;
  options.fps = cl.fps;
  options.trace = cl.trace;
  options.traceKinds = cl.traceKinds;
  options.format = cl.format;
  options.clock = cl.clock;  // the real local time unless fixed
  options.file = "console";
  Session session(options, std::cout);
  // The last argument tells whether standard input is a terminal, as opposed to a pipe or a file.
  Console console(session, std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) != 0);
  return console.Run("Startkyn");
}

}  // namespace cb
