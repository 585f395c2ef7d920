/*
 * Works out which words could finish the console line at the cursor and how a line editor can
 * insert them. Complete cuts the text up with Split, then a Completer picks a source of names from
 * the finished words, keeps those that begin with the unquoted last word, and sorts and quotes
 * them. EditorMatches fits that result to the possibly shorter word the editor will replace.
 * Nothing is kept between calls, so scenes, objects and classes are read afresh each time.
 */
#include "runner/ConsoleCompletion.h"

#include <algorithm>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "runner/GameStoreKeys.h"
#include "runner/Script.h"
#include "runner/Session.h"

namespace cb {

namespace {

// The line split as the language splits it, up to the word being typed.
struct TypedLine {
  std::vector<std::string> done;  // the finished words, unquoted
  std::size_t start = 0;          // the last word's start
  std::string raw;                // the last word as typed
  std::string content;            // ... unquoted
  bool quoted = false;            // ... opened with a quote
  bool comment = false;           // the cursor stands in a comment
};

// A word counts as done only once a blank outside quotes follows it. For `scene "Main M` the
// result is done = {scene}, start = 6, raw = `"Main M`, content = `Main M` and quoted = true.
TypedLine Split(std::string_view line) {
  TypedLine t;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    t.start = i;
    // After a trailing blank the word being typed is empty and starts at the line's end, so every
    // candidate for that place fits.
    if (i == line.size()) {
      t.raw.clear();
      t.content.clear();
      t.quoted = false;
      return t;
    }
    // Only a '#' at the start of a word opens a comment; inside a word, as in a#b, it is an
    // ordinary character.
    if (line[i] == '#') {
      t.comment = true;
      return t;
    }
    std::string content;
    bool inQuote = false, quoted = false;
    while (i < line.size() && (inQuote || !blank(line[i]))) {
      const char c = line[i++];
      if (c == '"') {
        inQuote = !inQuote;
        quoted = true;
      } else if (inQuote && c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
        // An escape exists only inside quotes and only before a quote or a backslash; otherwise
        // the backslash stays in the word.
        content += line[i++];
      } else {
        content += c;
      }
    }
    if (i == line.size()) {
      t.raw = std::string(line.substr(t.start));
      t.content = std::move(content);
      t.quoted = quoted;
      return t;
    }
    t.done.push_back(std::move(content));
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Candidates as typed back: quoted when the name needs quotes or the word was
// begun with one. A name that goes on (a path with children) leaves its quote open,
// so that the next name can be typed inside it.
std::string AsTyped(std::string_view name, bool quoted, bool finished) {
  // An empty name fails this test too and is written as a pair of quotes, since bare it would
  // vanish from the line.
  if (!quoted && !name.empty() && name.find_first_of(" \t\"#\\") == std::string_view::npos) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return finished ? out + "\"" : out;
}

// Serves one request: Offer and its helpers fill found_ through Add, and Run turns that into the
// Completion. It refers to the TypedLine without copying it, so that must outlive Run.
class Completer {
 public:
  Completer(Session& session, const TypedLine& typed) : world_(session.GetWorld()), typed_(typed) {}

  Completion Run() {
    Completion out;
    out.start = typed_.start;
    out.word = typed_.raw;
    if (typed_.comment) return out;
    Offer();
    std::sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The same name can arrive twice, from objects that share it or as "Class." from both plain
    // fields and class-wide values. unique drops only neighbours, so the sort must come first.
    found_.erase(
        std::unique(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        found_.end());
    for (const auto& [name, finished] : found_) out.candidates.push_back(AsTyped(name, typed_.quoted, finished));
    // False only for a lone candidate that goes on; the size test also keeps front() off an empty
    // list.
    out.finished = found_.size() != 1 || found_.front().second;
    return out;
  }

 private:
  // Compares with the unquoted content, so a word begun with a quote still matches; upper and
  // lower case differ.
  void Add(std::string name, bool finished = true) {
    if (StartsWith(name, typed_.content)) found_.emplace_back(std::move(name), finished);
  }
  void Words(std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) Add(std::string(w));
  }

  void Offer() {
    const std::vector<std::string>& done = typed_.done;
    if (done.empty()) {
      for (const std::string& verb : VerbNames()) Add(verb);
      return;
    }
    const std::string_view c = typed_.content;
    // Paths and @ names are recognised by their first character before the verb is looked at, so
    // they are offered after any verb.
    if (!c.empty() && (c.front() == '/' || c.front() == '$')) return Paths();
    if (!c.empty() && c.front() == '@') return AtNames();
    const std::string& verb = done[0];
    // In `set --any k` the finished words are set and --any, so k stands at place 2.
    const std::size_t at = done.size();  // the place of the word after the verb, from 1
    if (verb == "help") return Verbs();
    if (verb == "scene") return Scenes();
    if (verb == "trace") return Words({"on", "off"});
    if (verb == "record") return Words({"off"});
    if (verb == "buttons") return Words({"--all"});
    if (verb == "methods") return Classes();
    if (verb == "tap") return Members(true);
    if (verb == "call") return Members(true);
    if (verb == "watch" || verb == "unwatch") {
      if (verb == "watch" && at == 1) Words({"off"});
      return Members(false);
    }
    if (verb == "set") {
      if (at == 1) Words({"--any"});
      if (at == 1 || (at == 2 && done[1] == "--any"))
        for (const std::string& key : GameStoreKeys::Names()) Add(key);
      return;
    }
    if (verb == "input") {
      // Returning here at place 1 also guarantees that done[1] exists for the tests below.
      if (at == 1) return Words({"button", "axis", "pointer"});
      if (done[1] == "button" && at == 3) return Words({"down", "up"});
      if (done[1] == "pointer" && at == 4) return Words({"down", "held", "up"});
      return;
    }
    if (verb == "expect" || verb == "wait") return Condition();
    if (verb == "press" || verb == "tree" || verb == "show" || verb == "enter" || verb == "move" || verb == "drive" ||
        verb == "aim" || verb == "kill")
      return Objects();
  }

  void Verbs() {
    for (const std::string& verb : VerbNames()) Add(verb);
  }

  void Scenes() {
    if (const SceneLibrary* lib = world_.Scenes())
      for (const std::string& name : lib->Names()) Add(name);
  }

  void Classes() {
    for (const ClassInfo* cls : ClassRegistry::Global().All()) Add(cls->name);
  }

  // Class.method or Class.field: a word without a dot yet completes to "Class." so
  // that the list stays short.
  void Members(bool methods) {
    // `Time` is offered "TimeController." without a blank after it; once the dot is there, full
    // names such as "TimeController.starton_failtime" follow.
    const bool dotted = typed_.content.find('.') != std::string::npos;
    for (const ClassInfo* cls : ClassRegistry::Global().All()) {
      if (methods ? cls->methods.empty() : cls->fields.empty()) continue;
      if (!dotted) {
        Add(cls->name + ".", false);
        continue;
      }
      if (methods)
        for (const MethodInfo& m : cls->methods) Add(cls->name + "." + m.name);
      else
        for (const FieldInfo& f : cls->fields) Add(cls->name + "." + f.name);
    }
    if (methods) return;
    // Class-wide values are not in a class's field list, so a class that has nothing else is
    // offered only from here.
    for (const std::string& name : ClassWideValues::Names()) {
      if (dotted) Add(name);
      else Add(name.substr(0, name.find('.') + 1), false);
    }
  }

  void Objects() {
    for (const GameObject* o : world_.AllObjects()) Add(o->name);
  }

  // For "/Canvas/Pl" the parent is "/Canvas" and its children are offered as "/Canvas/" plus their
  // names. "/Can" has an empty parent and gets the roots, and an unknown parent yields nothing.
  void Paths() {
    const std::string& c = typed_.content;
    const std::size_t slash = c.rfind('/');
    ObjectList among;
    std::string parent;
    if (slash == std::string::npos) {
      among = world_.Templates();  // "$Name"
    } else {
      parent = c.substr(0, slash);
      if (parent.empty()) {
        among = world_.Roots();
      } else if (GameObject* o = world_.FindPath(parent)) {
        among = o->Children();
      }
    }
    const std::string lead = slash == std::string::npos ? "$" : parent + "/";
    for (const GameObject* o : among) Add(lead + o->name, o->Children().empty());
  }

  void AtNames() {
    const std::string& c = typed_.content;
    const std::size_t dot = c.find('.');
    for (const ClassInfo* cls : ClassRegistry::Global().All()) {
      if (dot == std::string::npos) {
        Add("@" + cls->name);
        continue;
      }
      for (const FieldInfo& f : cls->fields) Add("@" + cls->name + "." + f.name);
    }
  }

  // expect [not] KIND ..., wait until [not] KIND ...
  void Condition() {
    const std::vector<std::string>& done = typed_.done;
    // Index of the condition's kind, past `until` and any `not`. In `expect not field X` it ends
    // at 2, and X is at place 1.
    std::size_t kind = 1;
    if (done[0] == "wait") {
      if (done.size() == 1) return Words({"until"});
      if (done[1] != "until") return;
      kind = 2;
    }
    while (kind < done.size() && done[kind] == "not") ++kind;
    if (kind == done.size()) {
      for (const std::string& name : ConditionNames()) Add(name);
      return;
    }
    const std::string& what = done[kind];
    const std::size_t place = done.size() - kind;  // 1: the first word after the kind
    if (what == "scene" && place == 1) return Scenes();
    if (what == "store") {
      if (place == 1) Words({"--any"});
      if (place == 1 || (place == 2 && done[kind + 1] == "--any"))
        for (const std::string& key : GameStoreKeys::Names()) Add(key);
      return;
    }
    if (what == "field") {
      // A second word is completed as a member only if the first has no dot, so that it can be an
      // object's name; after a "Class.field" the next word is a value.
      if (place == 1 || (place == 2 && !done[kind + 1].empty() && done[kind + 1].find('.') == std::string::npos))
        Members(false);
      return;
    }
    if ((what == "enabled" || what == "disabled") && place == 2) return Classes();
    if (what == "ad" || what == "log" || what == "url" || what == "sound" || what == "timescale" || what == "volume" ||
        what == "count")
      return;
    // The remaining kinds take an object first; near takes a second one.
    if (place == 1 || (place == 2 && what == "near")) Objects();
  }

  World& world_;
  const TypedLine& typed_;
  std::vector<std::pair<std::string, bool>> found_;  // name, finished
};

}  // namespace

Completion ConsoleCompletion::Complete(Session& session, std::string_view line) {
  // The temporary TypedLine lives until the end of this statement, which covers Run; a Completer
  // kept in a variable would be left with a dangling reference.
  return Completer(session, Split(line)).Run();
}

std::vector<std::string> ConsoleCompletion::EditorMatches(const Completion& completion, std::string_view editorWord) {
  const std::vector<std::string>& all = completion.candidates;
  if (all.empty()) return {};
  // Shrinks to the prefix that all candidates share. It can become empty, for instance when one
  // candidate is quoted and another is not.
  std::string common = all.front();
  for (const std::string& c : all) {
    std::size_t n = 0;
    while (n < common.size() && n < c.size() && common[n] == c[n]) ++n;
    common.resize(n);
  }
  // The editor replaces only its own word, the end of ours: what replaces it is
  // that end followed by the rest of the common part.
  const std::string& word = completion.word;
  std::string replacement(editorWord);
  if (StartsWith(common, word)) {
    // For `"Main M` the editor's word is just `M`; the candidate `"Main Menu"` adds `enu"`, giving
    // `Menu"`.
    replacement += common.substr(word.size());
  } else if (editorWord.size() == word.size() && !common.empty()) {
    // Typing `Pla` for `"Play Button"` comes here, as the opening quote breaks the prefix match.
    // Equal sizes mean both words are the same, and the test for an empty common part keeps the
    // typed text from being erased.
    replacement = common;  // a name that needs quotes: the editor's word is the whole word
  } else if (all.size() == 1) {
    return {};  // it cannot be put in without retyping more than the editor's word
  }
  // With several candidates and no usable common part, the first entry is the editor's own word,
  // so the typed text stays and the list still shows.
  std::vector<std::string> matches{replacement};
  if (all.size() > 1) matches.insert(matches.end(), all.begin(), all.end());
  return matches;
}

}  // namespace cb
