#pragma once
// What Tab offers in the console: the command names, then by the command and the
// place of the word, object paths ("/Canvas/Pl" -> "/Canvas/Play", quoted when a
// name has blanks), bare object names, @Class names, Class.method (call, tap),
// Class.field (watch, expect field), class names (methods), conditions (expect,
// wait until), scene names and the words a command takes (on, off, --all ...).
// Kept apart from the line editor so that it can be tested without a terminal.
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class Session;

struct Completion {
  std::size_t start = 0;  // where the word being completed starts in the line
  std::string word;       // the word as typed (with its opening quote, if any)
  // Whole words that may replace it, sorted; each ends where the word would end
  // (a closing quote included), without the blank that follows.
  std::vector<std::string> candidates;
  // Whether a lone candidate is a finished word (a blank follows), or one that
  // goes on ("Class.", a path with children).
  bool finished = true;
};

class ConsoleCompletion {
 public:
  // The completions of the word that ends at the end of `line` (the text before the
  // cursor).
  static Completion Complete(Session& session, std::string_view line);

  // The line editor's matches for a completion, when it replaces `editorWord` (the
  // end of the word as the editor splits words, at blanks only): first the text
  // that replaces it (the candidates' common part), then the candidates to list.
  // Empty when there is nothing to offer.
  static std::vector<std::string> EditorMatches(const Completion& completion, std::string_view editorWord);
};

}  // namespace cb
