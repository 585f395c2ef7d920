/*
 * Plays a parsed script through one Session and gathers verdict, printed text and timings into a
 * ScenarioResult. Run executes the commands in order until one fails, writes a drawing of the
 * world if asked, then turns the verdict round for a script marked xfail. What the session prints
 * and the lines added here go into one string stream, so the output keeps the order of events. The
 * figures kept from the session must be read before its block closes, while the wall times are
 * taken after it.
 */
#include "runner/Scenario.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "platform/runtime/RunStats.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

namespace {

void WriteFailureSnapshot(const Session& session, const ScenarioOptions& options, const std::string& file, int line,
                          ScenarioResult& result, std::ostream& out) {
  // The path is made absolute through an error code, so a bad directory gives a printed line
  // instead of an exception. Neither kind of failure here changes the verdict; result.snapshot
  // just stays empty.
  std::error_code ec;
  const std::filesystem::path path =
      std::filesystem::absolute(std::filesystem::path(options.snapshotDir) / Scenario::SnapshotName(file, line), ec);
  std::string error;
  if (ec || !session.WriteSnapshot(path.string(), &error)) {
    out << session.FormatLine("snapshot", error.empty() ? "cannot name the snapshot file" : error) << '\n';
    return;
  }
  result.snapshot = path.lexically_normal().string();
  out << session.FormatLine("snapshot", result.snapshot) << '\n';
}

// Where the file's wall time went, after its closing line.
void WriteStats(const ScenarioResult& r, OutputFormat format, std::ostream& out) {
  // The tiny floor keeps the divisions below from dividing by zero when no time was measured. The
  // real time that is printed stays the measured one.
  const double real = r.realSeconds > 0 ? r.realSeconds : 1e-9;
  const double rate = r.simulatedSeconds / real;
  // The remainder is held at 0 or more, since the three measured parts could add up to slightly
  // more than the total.
  const double other = std::max(0.0, r.realSeconds - r.parseSeconds - r.physicsSeconds - r.hookSeconds);
  if (format == OutputFormat::Jsonl) {
    out << fmt::format(
        "{{\"file\":{},\"kind\":\"stats\",\"frames\":{},\"simulated\":{:.3f},\"real\":{:.6f},"
        "\"simulated_per_real\":{:.1f},\"parse\":{:.6f},\"physics\":{:.6f},\"hooks\":{:.6f},\"other\":{:.6f},"
        "\"parse_share\":{:.4f},\"physics_share\":{:.4f},\"hooks_share\":{:.4f},\"other_share\":{:.4f}}}\n",
        JsonQuote(r.file), r.frames, r.simulatedSeconds, r.realSeconds, rate, r.parseSeconds, r.physicsSeconds,
        r.hookSeconds, other, r.parseSeconds / real, r.physicsSeconds / real, r.hookSeconds / real, other / real);
    return;
  }
  out << fmt::format(
      "STATS {}: {} frames, {:.1f} s simulated in {:.3f} s wall, {:.0f} simulated s per real s; "
      "parse {:.1f}%, physics {:.1f}%, hooks {:.1f}%, other {:.1f}%\n",
      r.file, r.frames, r.simulatedSeconds, r.realSeconds, rate, 100 * r.parseSeconds / real,
      100 * r.physicsSeconds / real, 100 * r.hookSeconds / real, 100 * other / real);
}

}  // namespace

std::string Scenario::SnapshotName(const std::string& file, int line) {
  std::error_code ec;
  std::filesystem::path relative = std::filesystem::path(file).lexically_normal();
  if (relative.is_absolute()) {
    const std::filesystem::path near = relative.lexically_proximate(std::filesystem::current_path(ec));
    if (!ec && !near.empty()) relative = near;
  }
  std::string name;
  for (const std::filesystem::path& part : relative) {
    const std::string p = part.string();
    if (p == ".." || p == "." || p.empty() || p == "/") continue;
    name += (name.empty() ? "" : "_") + p;
  }
  return fmt::format("{}-{}.svg", name.empty() ? "scenario" : name, line);
}

ScenarioResult Scenario::Run(const Script& script, const ScenarioOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  RunStats stats;
  ScenarioResult result;
  result.file = script.file;
  result.commandsTotal = script.commands.size();
  std::ostringstream out;
  // A skipped script returns before any store or session is made, so its counts and times stay 0
  // and passed keeps its default of true. Callers tell it apart by the skipped flag.
  if (script.skip) {
    result.skipped = true;
    result.reason = *script.skip;
    if (options.format == OutputFormat::Jsonl)
      out << fmt::format("{{\"file\":{},\"kind\":\"result\",\"skipped\":true,\"reason\":{},\"of\":{}}}\n",
                         JsonQuote(script.file), JsonQuote(result.reason), result.commandsTotal);
    else out << fmt::format("SKIP {} ({})\n", script.file, result.reason);
    result.output = out.str();
    return result;
  }
  {
    // Declared before the session, and so destroyed after it, because the session may hold a
    // pointer to this store.
    MemoryProgressStore fresh;
    SessionOptions so;
    so.scenes = options.scenes;
    so.store = options.store ? options.store : &fresh;
    so.seed = options.seed;
    so.fps = options.fps;
    so.trace = options.trace;
    so.traceKinds = options.traceKinds;
    so.format = options.format;
    so.clock = options.clock;
    so.file = script.file;
    so.coverage = options.coverage;
    if (options.stats) so.stats = &stats;
    Session session(so, out);
    for (const Command& command : script.commands) {
      // Counted before the command runs, so the failing one is included: a failure at the third of
      // ten commands reports 3 of 10.
      ++result.commandsRun;
      const Outcome outcome = session.Execute(command);
      if (outcome.ok) continue;
      result.passed = false;
      result.fault = outcome.fault;
      result.failedLine = command.line;
      result.failure = fmt::format("{}:{}: {}: {}", script.file, command.line, command.text, outcome.message);
      if (options.format == OutputFormat::Jsonl) {
        out << fmt::format(
            "{{\"file\":{},\"line\":{},\"frame\":{},\"time\":{:.3f},\"kind\":\"failure\",\"command\":{},\"text\":{}}}"
            "\n",
            JsonQuote(script.file), command.line, session.Frames(), session.SimulatedSeconds(), JsonQuote(command.text),
            JsonQuote(outcome.message));
      } else {
        out << result.failure << '\n';
      }
      // The drawing has to be made here, while the session still holds the world as it stood at
      // the failure.
      if (!options.snapshotDir.empty()) WriteFailureSnapshot(session, options, script.file, command.line, result, out);
      break;
    }
    if (script.xfail) {
      // An expected failure is no failure; a pass where a failure was expected is.
      result.reason = *script.xfail;
      // Only the verdict is turned round. After an expected failure, failure, failedLine and fault
      // still describe what went wrong, so a reader must look at passed first.
      if (!result.passed) {
        result.passed = true;
        result.expectedFailure = true;
      } else {
        result.passed = false;
        result.failureType = "unexpected pass";
        result.failure = fmt::format("{}: passed, but is marked xfail \"{}\"", script.file, result.reason);
        if (options.format == OutputFormat::Jsonl)
          out << fmt::format("{{\"file\":{},\"kind\":\"failure\",\"text\":{}}}\n", JsonQuote(script.file),
                             JsonQuote(result.failure));
        else out << result.failure << '\n';
      }
    }
    // The coverage is copied because the pointer comes from the session, which ends with this
    // block.
    if (const Coverage* coverage = session.GetCoverage()) result.coverage = *coverage;
    result.simulatedSeconds = session.SimulatedSeconds();
    result.frames = session.Frames();
  }
  // The session is already destroyed here, so the real time includes taking it down as well as
  // playing it.
  stats.Finish();
  result.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.parseSeconds = stats.Seconds(RunStats::kParse);
  result.physicsSeconds = stats.Seconds(RunStats::kPhysics);
  result.hookSeconds = stats.Seconds(RunStats::kHooks);
  if (options.format == OutputFormat::Jsonl) {
    out << fmt::format(
        "{{\"file\":{},\"kind\":\"result\",\"passed\":{},{}\"commands\":{},\"of\":{},\"frames\":{},\"simulated\":{:.3f}"
        ","
        "\"real\":{:.3f}}}\n",
        JsonQuote(script.file), result.passed ? "true" : "false",
        result.expectedFailure ? "\"expected_failure\":true,\"reason\":" + JsonQuote(result.reason) + "," : "",
        result.commandsRun, result.commandsTotal, result.frames, result.simulatedSeconds, result.realSeconds);
  } else {
    out << fmt::format("{} {} ({} of {} commands, {:.1f} s played in {:.2f} s{})\n",
                       result.expectedFailure ? "XFAIL"
                       : result.passed        ? "PASS"
                                              : "FAIL",
                       script.file, result.commandsRun, result.commandsTotal, result.simulatedSeconds,
                       result.realSeconds,
                       result.expectedFailure ? fmt::format("; expected: {}", result.reason) : std::string());
  }
  if (options.stats) WriteStats(result, options.format, out);
  result.output = out.str();
  return result;
}

}  // namespace cb
