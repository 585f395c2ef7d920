#include "runner/Console.h"

#include <cstdlib>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

#include <editline/readline.h>
#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "runner/Script.h"
#include "runner/Session.h"

namespace cb {

Console::Console(Session& session, std::istream& in, std::ostream& out, std::ostream& err, bool interactive)
    : session_(session), in_(in), out_(out), err_(err), interactive_(interactive) {}

std::optional<std::string> Console::ReadLine() {
  // At a terminal: line editing and arrow-key history.
  if (interactive_ && &in_ == &std::cin) {
    out_ << std::flush;
    // The prompt names the scene being played.
    const std::string scene = session_.GetWorld().SceneName();
    const std::string prompt = scene.empty() ? "cellbreak> " : "cellbreak " + scene + "> ";
    char* raw = readline(prompt.c_str());
    if (!raw) return std::nullopt;
    std::string line(raw);
    std::free(raw);
    if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
    return line;
  }
  if (interactive_) {
    const std::string scene = session_.GetWorld().SceneName();
    out_ << (scene.empty() ? "cellbreak> " : "cellbreak " + scene + "> ") << std::flush;
  }
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  return line;
}

int Console::Run(const std::string& firstScene) {
  if (interactive_) out_ << "cellbreak console: 'help' lists the commands, 'quit' leaves.\n";
  if (!firstScene.empty()) Handle("scene " + QuoteArgument(firstScene), false);
  while (std::optional<std::string> line = ReadLine())
    if (!Handle(*line)) break;
  if (interactive_) out_ << '\n';
  return failed_ ? 1 : 0;
}

bool Console::Handle(std::string line, bool remember) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return true;
  line = line.substr(first);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line[0] == '!') {
    std::size_t index = 0;
    if (line == "!!") {
      index = history_.size();
    } else if (auto n = ParseInteger(std::string_view(line).substr(1)); n && *n >= 1) {
      index = static_cast<std::size_t>(*n);
    }
    if (index == 0 || index > history_.size()) {
      err_ << "error: no such command in the history\n";
      return true;
    }
    line = history_[index - 1];
    out_ << line << '\n';
  }
  if (remember) history_.push_back(line);
  std::optional<Command> command;
  try {
    command = ParseCommand(line, static_cast<int>(history_.size()));
  } catch (const ScriptError& e) {
    out_ << std::flush;
    err_ << "error: " << e.Message() << '\n';
    return true;
  }
  if (!command) return true;
  if (command->Is<cmd::Quit>()) return false;
  if (command->Is<cmd::History>()) {
    for (std::size_t i = 0; i < history_.size(); ++i) out_ << fmt::format("{:4}  {}\n", i + 1, history_[i]);
    return true;
  }
  const Outcome outcome = session_.Execute(*command);
  const bool check = command->Kind() == VerbKind::Check;
  if (!outcome.ok) {
    failed_ = failed_ || check || outcome.fault;
    out_ << std::flush;
    err_ << (check ? "error: failed: " : "error: ") << outcome.message << '\n' << std::flush;
  } else if (check) {
    out_ << "ok\n";  // through a pipe too: a tester's log shows what held
  }
  return true;
}

}  // namespace cb
