#pragma once
// The interactive console: reads the scenario language line by line and plays it
// on one session, printing what each command found. Beside the commands of
// scripts it keeps a history (`history`, `!N`, `!!`), records what succeeds as a
// scenario file (`record FILE`, `record off`) and stops at `quit`, `exit` or the
// end of input. At a terminal, lines are read with line editing, arrow-key
// history and Tab completion (ConsoleCompletion); through a pipe, plainly.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "runner/Command.h"

namespace cb {

class Session;

class Console {
 public:
  // Errors and failed expectations go to `err` with an "error: " prefix.
  Console(Session& session, std::istream& in, std::ostream& out, std::ostream& err, bool interactive);
  // Plays until the end; returns 0, or 1 when an expectation failed or the game
  // met bad scene data.
  int Run(const std::string& firstScene);

  const std::vector<std::string>& History() const { return history_; }
  Session& GetSession() { return session_; }

 private:
  // One line as typed; false when the console should stop.
  std::optional<std::string> ReadLine();
  bool Handle(std::string line, bool remember = true);
  void Record(const cmd::Record& c);
  void StopRecording();

  Session& session_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool interactive_;
  bool failed_ = false;
  std::vector<std::string> history_;
  // A recording under way: its file and the lines it will hold.
  struct Recording {
    std::string file;
    std::vector<std::string> lines;
    std::size_t commands = 0;
  };
  std::optional<Recording> recording_;
};

}  // namespace cb
