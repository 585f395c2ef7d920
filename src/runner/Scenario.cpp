#include "runner/Scenario.h"

#include <chrono>
#include <sstream>

#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

ScenarioResult Scenario::Run(const Script& script, const ScenarioOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  ScenarioResult result;
  result.file = script.file;
  result.commandsTotal = script.commands.size();
  std::ostringstream out;
  {
    MemoryProgressStore fresh;
    SessionOptions so;
    so.scenes = options.scenes;
    so.store = options.store ? options.store : &fresh;
    so.seed = options.seed;
    so.fps = options.fps;
    so.trace = options.trace;
    so.format = options.format;
    so.clock = options.clock;
    so.file = script.file;
    Session session(so, out);
    for (const Command& command : script.commands) {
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
      break;
    }
    result.simulatedSeconds = session.SimulatedSeconds();
    result.frames = session.Frames();
  }
  result.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.format == OutputFormat::Jsonl) {
    out << fmt::format(
        "{{\"file\":{},\"kind\":\"result\",\"passed\":{},\"commands\":{},\"of\":{},\"frames\":{},\"simulated\":{:.3f},"
        "\"real\":{:.3f}}}\n",
        JsonQuote(script.file), result.passed ? "true" : "false", result.commandsRun, result.commandsTotal,
        result.frames, result.simulatedSeconds, result.realSeconds);
  } else {
    out << fmt::format("{} {} ({} of {} commands, {:.1f} s played in {:.2f} s)\n", result.passed ? "PASS" : "FAIL",
                       script.file, result.commandsRun, result.commandsTotal, result.simulatedSeconds,
                       result.realSeconds);
  }
  result.output = out.str();
  return result;
}

}  // namespace cb
