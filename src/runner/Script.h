#pragma once
// The scenario language: one command a line, `#` starts a comment, arguments are
// split on blanks and double quotes hold an argument with blanks (`\"` and `\\`
// inside quotes). A script is parsed whole before it runs, so that a typo is
// reported with its line number before anything is played; class, method and field
// names are checked against the registered classes then too.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Command.h"

namespace cb {

class SceneLibrary;

// A command or argument that does not parse, with its line (0 when not yet known).
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message);
  int Line() const { return line_; }
  const std::string& Message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

// The longest `wait` and `wait until` limit a script may ask for: about 115 days of
// play, more than any soak needs, and far enough below where seconds times the
// highest frame rate stops fitting a frame count.
inline constexpr double kMaxWaitSeconds = 1e7;

struct Script {
  std::string file;  // as given on the command line, for FILE:LINE messages
  std::vector<Command> commands;
  // `skip "REASON"` at the top: the file is not played and reports as skipped.
  std::optional<std::string> skip;
  // `xfail "REASON"` at the top: the file is played and is expected to fail; it
  // reports an expected failure when it does, and fails when it passes.
  std::optional<std::string> xfail;

  // Parses a whole script; throws ScriptError for the first line that does not parse.
  static Script Parse(std::string_view text, std::string file);
  // Reads and parses a file; a file that cannot be read is a ScriptError at line 0.
  static Script Load(const std::filesystem::path& path);
};

// Splits a line into arguments: blanks separate, double quotes group, `#` outside
// quotes ends the line. Throws ScriptError (line 0) for an unterminated quote.
// `end`, when given, receives where the arguments end (the comment's start).
std::vector<std::string> SplitArguments(std::string_view line, std::size_t* end = nullptr);
// Quotes an argument when it needs quotes to read back as one.
std::string QuoteArgument(std::string_view arg);

// While one lives, the scripts parsed on its thread have their scene names checked
// against these (the build list): an unknown name is refused with the nearest
// known ones, and unquoted words that together form a known name are refused with
// the advice to quote it. Without one, scene names are checked when they run.
class SceneNamesForParsing {
 public:
  explicit SceneNamesForParsing(const std::vector<std::string>& names);
  ~SceneNamesForParsing();
  SceneNamesForParsing(const SceneNamesForParsing&) = delete;
  SceneNamesForParsing& operator=(const SceneNamesForParsing&) = delete;

 private:
  const std::vector<std::string>* previous_;
};

// While one lives (on this thread), the names of `input button` and `input axis`
// are checked as a script is read against every name the game can read: those its
// code fixes and those its scene files give (GameInputNames). An unknown name is
// refused with the names known. Without one, they are checked only as they play.
class InputNamesForParsing {
 public:
  explicit InputNamesForParsing(const SceneLibrary* scenes);
  ~InputNamesForParsing();
  InputNamesForParsing(const InputNamesForParsing&) = delete;
  InputNamesForParsing& operator=(const InputNamesForParsing&) = delete;

 private:
  const SceneLibrary* previous_;
};

// Up to `most` of `names` nearest to `name` (by edit distance, ignoring case),
// nearest first; none when nothing is near.
std::vector<std::string> NearestNames(std::string_view name, const std::vector<std::string>& names,
                                      std::size_t most = 3);

// Parses one line; nullopt for a blank or comment line. Throws ScriptError.
std::optional<Command> ParseCommand(std::string_view line, int lineNumber);

// `@Class`, `@Class.field` or `@Class.field[i]`.
struct AtName {
  std::string cls;
  std::string field;  // empty for `@Class`
  std::optional<std::size_t> index;
};
// Parses an `@` name; throws ScriptError (line 0) when it is malformed or names an
// unknown class or field.
AtName ParseAtName(std::string_view name);

// Numbers as the language takes them: the whole text must be the number.
std::optional<double> ParseNumber(std::string_view text);
std::optional<std::int64_t> ParseInteger(std::string_view text);
// A list of numbers "[1, 2.5, 3]" (blanks anywhere between); nullopt when it is none.
std::optional<std::vector<double>> ParseVector(std::string_view text);

// The verbs of the language and the console, and the kinds of condition that
// 'expect' and 'wait until' take (for the console's completion).
std::vector<std::string> VerbNames();
std::vector<std::string> ConditionNames();

// The help text: every command, or one command in detail.
std::string HelpText(std::string_view topic = {});

}  // namespace cb
