#include "runner/Console.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

#include <editline/readline.h>
#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "runner/ConsoleCompletion.h"
#include "runner/GameStoreKeys.h"
#include "runner/Script.h"
#include "runner/Session.h"

namespace cb {

namespace {

Console* completing = nullptr;  // the console reading at the terminal now
char wordBreaks[] = " \t\n";    // words are split at blanks only: paths hold '(' and '@'

// The line editor's completion: its matches for the word before the cursor.
char** CompleteWord(const char* text, int /*start*/, int end) {
  rl_attempted_completion_over = 1;  // never the editor's own file names
  if (!completing || !rl_line_buffer || end < 0) return nullptr;
  const std::string_view line(rl_line_buffer, static_cast<std::size_t>(end));
  const Completion completion = ConsoleCompletion::Complete(completing->GetSession(), line);
  const std::vector<std::string> matches = ConsoleCompletion::EditorMatches(completion, text);
  if (matches.empty()) return nullptr;
  rl_completion_append_character = matches.size() == 1 && completion.finished ? static_cast<unsigned char>(' ') : 0;
  // The editor frees the list and its strings.
  auto** list = static_cast<char**>(std::malloc((matches.size() + 1) * sizeof(char*)));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < matches.size(); ++i) list[i] = strdup(matches[i].c_str());
  list[matches.size()] = nullptr;
  return list;
}

}  // namespace

Console::Console(Session& session, std::istream& in, std::ostream& out, std::ostream& err, bool interactive)
    : session_(session), in_(in), out_(out), err_(err), interactive_(interactive) {}

std::optional<std::string> Console::ReadLine() {
  // At a terminal: line editing and arrow-key history.
  if (interactive_ && &in_ == &std::cin) {
    out_ << std::flush;
    // The prompt names the scene being played.
    const std::string scene = session_.GetWorld().SceneName();
    const std::string prompt = scene.empty() ? "cellbreak> " : "cellbreak " + scene + "> ";
    completing = this;
    rl_attempted_completion_function = CompleteWord;
    rl_basic_word_break_characters = wordBreaks;
    rl_completer_word_break_characters = wordBreaks;
    char* raw = readline(prompt.c_str());
    completing = nullptr;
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
  if (recording_) StopRecording();  // leaving writes what was recorded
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
  if (const auto* record = command->As<cmd::Record>()) {
    Record(*record);
    return true;
  }
  if (command->Is<cmd::History>()) {
    for (std::size_t i = 0; i < history_.size(); ++i) out_ << fmt::format("{:4}  {}\n", i + 1, history_[i]);
    return true;
  }
  const std::uint64_t framesBefore = session_.Frames();
  const Outcome outcome = session_.Execute(*command);
  const bool check = command->Kind() == VerbKind::Check;
  if (!outcome.ok) {
    failed_ = failed_ || check || outcome.fault;
    out_ << std::flush;
    err_ << (check ? "error: failed: " : "error: ") << outcome.message << '\n' << std::flush;
  } else if (check) {
    out_ << "ok\n";  // through a pipe too: a tester's log shows what held
  }
  // What plays the game back: actions and checks that held, not inspections or
  // the trace switch.
  const VerbKind kind = command->Kind();
  if (recording_ && outcome.ok && (kind == VerbKind::Action || kind == VerbKind::Check) && !command->Is<cmd::Trace>()) {
    recording_->lines.push_back(command->Is<cmd::Note>() ? "## " + command->text : command->text);
    ++recording_->commands;
  } else if (recording_ && !outcome.ok && session_.Frames() > framesBefore) {
    // A failed command that ran frames (a wait until that timed out) is left out,
    // but its frames stay, so that what follows plays at the same time.
    recording_->lines.push_back(
        fmt::format("frames {}  # the frames of: {}", session_.Frames() - framesBefore, command->text));
    ++recording_->commands;
  }
  return true;
}

void Console::Record(const cmd::Record& c) {
  if (c.file.empty()) {
    if (recording_) StopRecording();
    else err_ << "error: not recording ('record FILE.scn' starts)\n";
    return;
  }
  if (recording_) {
    err_ << fmt::format("error: recording to {} already; 'record off' writes it\n", recording_->file);
    return;
  }
  if (!std::ofstream(c.file, std::ios::binary | std::ios::trunc)) {
    err_ << fmt::format("error: cannot write {}\n", c.file);
    return;
  }
  // The file plays from a fresh world: it starts with the store as it is now and a
  // fresh load of the scene being played.
  World& world = session_.GetWorld();
  Recording r;
  r.file = c.file;
  r.lines.push_back("# Recorded in the cellbreak console: the commands that succeeded, as typed.");
  for (const auto& [key, value] : world.Store().All())
    r.lines.push_back(fmt::format("set {}{} {}", GameStoreKeys::Known(key) ? "" : "--any ", QuoteArgument(key), value));
  if (!world.SceneName().empty()) r.lines.push_back("scene " + QuoteArgument(world.SceneName()));
  recording_ = std::move(r);
  out_ << fmt::format("recording to {}; 'record off' writes it\n", c.file);
}

void Console::StopRecording() {
  Recording r = std::move(*recording_);
  recording_.reset();
  std::ofstream file(r.file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : r.lines) file << line << '\n';
  file.close();
  if (!file) {
    failed_ = true;
    err_ << fmt::format("error: cannot write {}\n", r.file);
    return;
  }
  out_ << fmt::format("wrote {} ({} command{})\n", r.file, r.commands, r.commands == 1 ? "" : "s");
}

}  // namespace cb
