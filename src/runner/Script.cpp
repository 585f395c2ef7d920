/*
 * Turns scenario files and single command lines into typed commands, refusing what can be seen to
 * be wrong before anything runs. Script::Load reads a file for Parse, which walks it line by line;
 * ParseCommand splits a line into words, finds the verb in kVerbs and lets that entry's function
 * build the command's body. The helpers throw errors without a line number, which ParseCommand or
 * Parse adds on the way out. Scene and input names are checked only while a SceneNamesForParsing
 * or InputNamesForParsing object is in force on the same thread.
 */
#include "runner/Script.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/runtime/ClassWideValues.h"
#include "runner/GameInputNames.h"
#include "runner/GameStoreKeys.h"

namespace cb {

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? fmt::format("line {}: {}", line, message) : message),
      line_(line),
      message_(message) {}

namespace {

// Borrowed, not owned, and null when no list is known, which turns the scene name check off. Being
// per thread, it lets scripts be parsed on several threads with different lists, but a list set on
// one thread has no effect on another.
thread_local const std::vector<std::string>* sceneNames = nullptr;
// Follows the same rules as sceneNames: borrowed, per thread, and null to leave input names
// unchecked.
thread_local const SceneLibrary* inputScenes = nullptr;

[[noreturn]] void Fail(const std::string& message) { throw ScriptError(0, message); }

std::string Join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? std::string(sep) : "") + items[i];
  return out;
}

// Either returns a registered class or throws, so callers may use the reference without a check.
const ClassInfo& FindClass(std::string_view name) {
  if (const ClassInfo* cls = ClassRegistry::Global().Find(name)) return *cls;
  Fail(fmt::format("unknown class '{}'", name));
}

// "Class.member" split at the first dot.
std::pair<std::string, std::string> SplitMember(std::string_view text, std::string_view what) {
  // Both halves must be non-empty. Only the first dot splits: "A.b.c" gives "A" and "b.c", and the
  // later lookup decides whether "b.c" is a member.
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    Fail(fmt::format("expected Class.{} but found '{}'", what, text));
  return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

// On a miss the error lists the class's methods, so that a typo can be put right without a look at
// the code.
const MethodInfo& FindMethod(const ClassInfo& cls, std::string_view name) {
  if (const MethodInfo* m = cls.FindMethod(name)) return *m;
  std::vector<std::string> names;
  for (const MethodInfo& m : cls.methods) names.push_back(m.name);
  Fail(
      fmt::format("class {} has no method '{}'{}", cls.name, name,
                  names.empty() ? std::string(" (it has no named methods)") : " (methods: " + Join(names, ", ") + ")"));
}

// The method's declared argument kind decides how the word is read, not the look of the word: "1"
// is text for a String method, a number for a Float one and an error for a Bool one.
MethodArg ParseArg(const MethodInfo& m, const ClassInfo& cls, std::string_view text) {
  switch (m.arg) {
    case ArgKind::None: Fail(fmt::format("{}.{} takes no argument", cls.name, m.name));
    case ArgKind::Int: {
      auto v = ParseInteger(text);
      // ParseInteger reads 64 bits, so the 32-bit range is checked before the cast. 3000000000
      // parses, but is refused here instead of wrapping to a negative number.
      if (!v || *v < INT32_MIN || *v > INT32_MAX)
        Fail(fmt::format("{}.{} takes an integer, not '{}'", cls.name, m.name, text));
      return static_cast<int>(*v);
    }
    case ArgKind::Float: {
      auto v = ParseNumber(text);
      if (!v) Fail(fmt::format("{}.{} takes a number, not '{}'", cls.name, m.name, text));
      return static_cast<float>(*v);
    }
    case ArgKind::Bool:
      if (text == "true") return true;
      if (text == "false") return false;
      Fail(fmt::format("{}.{} takes true or false, not '{}'", cls.name, m.name, text));
    case ArgKind::String: return std::string(text);
  }
  Fail("unknown argument kind");
}

double NumberArg(std::string_view text, std::string_view what) {
  auto v = ParseNumber(text);
  if (!v) Fail(fmt::format("{} must be a number, not '{}'", what, text));
  return *v;
}

// Store values are held to 32 bits by the same test as integer arguments, so 2147483648 is an
// error and not a wrapped value.
std::int32_t StoreValue(const std::string& text) {
  auto v = ParseInteger(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) Fail(fmt::format("a store value is a 32-bit integer, not '{}'", text));
  return static_cast<std::int32_t>(*v);
}

// Whether an argument in the place of an optional object names one: a path or an
// @-name (an empty word too, so that it is refused as an empty object name).
bool NamesObject(const std::string& word) { return word.empty() || word.front() == '/' || word.front() == '@'; }

// Checks an object name as far as it can be checked before the scene runs.
std::string ObjectArg(const std::string& name) {
  if (name.empty()) Fail("an object name is empty");
  // Called just for its errors: the class and field of an @ name can be looked up now. Other names
  // are let through, since whether such an object exists depends on the scene at the time.
  if (name.front() == '@') ParseAtName(name);
  return name;
}

// Callers run this before they index args, and rely on it to throw when a word is missing.
void Arity(const std::vector<std::string>& args, std::size_t lo, std::size_t hi, std::string_view usage) {
  if (args.size() < lo || args.size() > hi) Fail(fmt::format("usage: {}", usage));
}

std::string QuotedList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

// Checks the scene name at args[at] against the build list, when it is known
// here; the words after it are those a blank in the name would have split off.
void CheckSceneName(const std::vector<std::string>& args, std::size_t at) {
  // Needs args[at] to exist. Unquoted, `scene Main Menu` arrives as "Main" and "Menu"; if "Main"
  // is no scene, the words are joined again one at a time, and a match on "Main Menu" gives the
  // hint about quotes instead of a list of near names.
  if (!sceneNames) return;
  const std::vector<std::string>& names = *sceneNames;
  if (std::find(names.begin(), names.end(), args[at]) != names.end()) return;
  std::string joined = args[at];
  for (std::size_t i = at + 1; i < args.size(); ++i) {
    joined += " " + args[i];
    if (std::find(names.begin(), names.end(), joined) != names.end())
      Fail(fmt::format("a scene name with blanks is written in quotes: \"{}\"", joined));
  }
  const std::vector<std::string> near = NearestNames(args[at], names);
  Fail(fmt::format("no scene \"{}\" in the build list{}", args[at],
                   near.empty() ? std::string() : " (nearest: " + QuotedList(near) + ")"));
}

// A key the game never reads or writes is most likely a typo: it would read 0 for
// ever. `--any` before it says the key is meant.
void CheckStoreKey(const std::string& key, std::string_view verb) {
  // The verb is passed in only for the message, so that the suggested form with --any can be typed
  // as it is shown.
  if (GameStoreKeys::Known(key)) return;
  const std::vector<std::string> near = NearestNames(key, GameStoreKeys::Names());
  Fail(fmt::format("the game uses no store key \"{}\"{}; '{} --any {} ...' uses it all the same", key,
                   near.empty() ? std::string() : " (nearest: " + QuotedList(near) + ")", verb, key));
}

// Checks an input name against every name the game can read, when they are known
// here: the scene files are read only for a name outside the code's own.
void CheckInputName(InputKind kind, const std::string& name) {
  if (!inputScenes) return;
  std::vector<std::string> names = GameInputNames::Known(kind, nullptr);
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  // The fuller list replaces the first one, so the error below names the inputs found in the scene
  // files too.
  names = GameInputNames::Known(kind, inputScenes);
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  const std::string_view what = GameInputNames::KindName(kind);
  Fail(fmt::format("the game reads no input {} \"{}\" ({}: {})", what, name,
                   kind == InputKind::Button ? "buttons" : "axes",
                   names.empty() ? std::string("none") : QuotedList(names)));
}

// Parses a condition from args[from...]; returns how many arguments it took.
std::size_t ParseCondition(const std::vector<std::string>& args, std::size_t from, Condition& c) {
  // n counts the words after the condition's own word, hence the extra 1. Each branch calls this
  // before it reads its arguments.
  auto need = [&](std::size_t n, std::string_view usage) {
    if (args.size() < from + 1 + n) Fail(fmt::format("usage: expect {}", usage));
  };
  if (from >= args.size()) Fail("expected a condition after 'expect' (see 'help expect')");
  const std::string& kind = args[from];
  // The flag is toggled after the inner condition is parsed, so negations combine: `not not active
  // /Door` ends with negate false and takes 4 words, the 2 of `active /Door` and one for each
  // "not".
  if (kind == "not") {
    const std::size_t used = ParseCondition(args, from + 1, c);
    c.negate = !c.negate;
    return used + 1;
  }
  // Shared by the conditions that take just an object: the kind word and the object make the 2
  // words returned.
  auto object = [&](ConditionKind k, std::string_view usage) {
    need(1, usage);
    c.kind = k;
    c.object = ObjectArg(args[from + 1]);
    return std::size_t{2};
  };
  if (kind == "scene") {
    need(1, "scene NAME");
    CheckSceneName(args, from + 1);
    c.kind = ConditionKind::Scene;
    c.text = args[from + 1];
    return 2;
  }
  if (kind == "store") {
    const bool any = args.size() > from + 1 && args[from + 1] == "--any";
    // The index of the key, which --any moves on by one. For `store --any coins 5` with from at 0
    // it is 2, and the branch returns 2 + 2 - 0 = 4 words taken.
    const std::size_t at = from + 1 + (any ? 1 : 0);
    if (args.size() < at + 2) Fail("usage: expect store [--any] KEY VALUE");
    if (!any) CheckStoreKey(args[at], "expect store");
    c.kind = ConditionKind::Store;
    c.text = args[at];
    c.value = StoreValue(args[at + 1]);
    return at + 2 - from;
  }
  if (kind == "active") return object(ConditionKind::Active, "active OBJECT");
  if (kind == "inactive") return object(ConditionKind::Inactive, "inactive OBJECT");
  if (kind == "shown") return object(ConditionKind::Shown, "shown OBJECT");
  if (kind == "hidden") return object(ConditionKind::Hidden, "hidden OBJECT");
  if (kind == "exists") return object(ConditionKind::Exists, "exists OBJECT");
  if (kind == "interactable") return object(ConditionKind::Interactable, "interactable OBJECT");
  if (kind == "text") {
    need(2, "text OBJECT \"TEXT\"");
    c.kind = ConditionKind::Text;
    c.object = ObjectArg(args[from + 1]);
    c.text = args[from + 2];
    return 3;
  }
  if (kind == "fill") {
    need(2, "fill OBJECT VALUE");
    c.kind = ConditionKind::Fill;
    c.object = ObjectArg(args[from + 1]);
    c.number = NumberArg(args[from + 2], "a fill amount");
    return 3;
  }
  if (kind == "timescale" || kind == "volume") {
    need(1, kind + " VALUE");
    c.kind = kind == "timescale" ? ConditionKind::TimeScale : ConditionKind::Volume;
    c.number = NumberArg(args[from + 1], kind == "timescale" ? "a time scale" : "a volume");
    return 2;
  }
  if (kind == "field") {
    // `field Class.field VALUE` or `field OBJECT Class.field VALUE`.
    need(2, "field [OBJECT] Class.field VALUE");
    std::size_t at = from + 1;
    c.kind = ConditionKind::Field;
    // Only a word starting with '/' or '@' (or an empty one) counts as the object here. A bare
    // object name would be read as Class.field, since nothing else tells the two apart.
    if (NamesObject(args[at])) {
      need(3, "field [OBJECT] Class.field VALUE");
      c.object = ObjectArg(args[at]);
      ++at;
    }
    auto [clsName, fieldName] = SplitMember(args[at], "field");
    c.fieldName = args[at];
    // The class may be missing from the registry if the whole name is a class-wide value, so c.cls
    // and c.field can both be null in an accepted condition. What is refused is a name that is
    // neither a field nor such a value.
    const ClassInfo* cls = ClassRegistry::Global().Find(clsName);
    const bool classWide = ClassWideValues::Find(c.fieldName) != nullptr;
    if (!cls && !classWide) Fail(fmt::format("unknown class '{}'", clsName));
    c.cls = cls;
    c.field = cls ? cls->FindField(fieldName) : nullptr;
    if (!c.field && !classWide)
      Fail(fmt::format("class {} has no field '{}' and no class-wide value of that name", clsName, fieldName));
    if (!c.field && !c.object.empty()) Fail(fmt::format("{} is a class-wide value: it takes no object", c.fieldName));
    // The word after the member is an operator only if it matches one exactly; otherwise it is the
    // value to compare with. As quotes are gone by now, quoting "<" doesn't make it a value.
    const std::string& op = args[at + 1];
    const std::pair<std::string_view, Compare> orders[] = {
        {"<", Compare::Less}, {"<=", Compare::LessEqual}, {">", Compare::Greater}, {">=", Compare::GreaterEqual}};
    for (const auto& [name, compare] : orders) {
      if (op != name) continue;
      // need() adds from + 1 to what it is given, so this asks for at + 3 words in all: member,
      // operator and number. For `field Hero.hp < 5` with from at 0, at is 1, so 4 words must be
      // there and 4 are returned.
      need(at + 3 - from - 1, "field [OBJECT] Class.field < | <= | > | >= NUMBER");
      c.compare = compare;
      c.number = NumberArg(args[at + 2], "a field's bound");
      return at + 3 - from;
    }
    if (op == "between") {
      need(at + 4 - from - 1, "field [OBJECT] Class.field between LOW HIGH");
      c.compare = Compare::Between;
      c.number = NumberArg(args[at + 2], "the low end of 'between'");
      c.upper = NumberArg(args[at + 3], "the high end of 'between'");
      // Equal ends are allowed; only a reversed range is an error.
      if (c.upper < c.number) Fail("'between LOW HIGH' needs LOW <= HIGH");
      return at + 4 - from;
    }
    // The expected value stays text here, with no check against the field's type.
    c.text = op;
    return at + 2 - from;
  }
  if (kind == "state") {
    need(2, "state OBJECT STATE");
    c.kind = ConditionKind::State;
    c.object = ObjectArg(args[from + 1]);
    c.text = args[from + 2];
    return 3;
  }
  if (kind == "param") {
    need(3, "param OBJECT NAME VALUE");
    c.kind = ConditionKind::Param;
    c.object = ObjectArg(args[from + 1]);
    c.target = args[from + 2];
    c.text = args[from + 3];
    // The number is parsed only to refuse a bad word. The condition keeps the text, so true and
    // false travel the same way as numbers.
    if (c.text != "true" && c.text != "false") NumberArg(c.text, "a parameter value (a number, true or false)");
    return 4;
  }
  if (kind == "enabled" || kind == "disabled") {
    need(2, kind + " OBJECT Class");
    c.kind = ConditionKind::Enabled;
    c.object = ObjectArg(args[from + 1]);
    c.cls = &FindClass(args[from + 2]);
    // Disabled is stored as a negated Enabled. It toggles the flag instead of setting it, so that
    // `not disabled` comes out as plain enabled once the outer "not" has toggled it again.
    if (kind == "disabled") c.negate = !c.negate;
    return 3;
  }
  if (kind == "near") {
    need(3, "near OBJECT TARGET DISTANCE");
    c.kind = ConditionKind::Near;
    c.object = ObjectArg(args[from + 1]);
    c.target = ObjectArg(args[from + 2]);
    // upper holds the largest distance accepted, as it holds the tolerance for `position` and the
    // high end for `between`.
    c.upper = NumberArg(args[from + 3], "a distance");
    if (c.upper < 0) Fail("a distance is 0 or more");
    return 4;
  }
  if (kind == "position") {
    need(3, "position OBJECT [X,Y,Z] TOLERANCE");
    c.kind = ConditionKind::Position;
    c.object = ObjectArg(args[from + 1]);
    // The point must arrive as one word: [1,2,3] does, but [1, 2, 3] needs quotes or its blanks
    // split it into three.
    const std::optional<std::vector<double>> point = ParseVector(args[from + 2]);
    if (!point || point->size() != 3) Fail(fmt::format("a position is written [X,Y,Z], not '{}'", args[from + 2]));
    c.point = *point;
    c.upper = NumberArg(args[from + 3], "a tolerance");
    if (c.upper < 0) Fail("a tolerance is 0 or more");
    return 4;
  }
  if (kind == "count") {
    need(2, "count TAG N");
    c.kind = ConditionKind::Count;
    c.text = args[from + 1];
    auto n = ParseInteger(args[from + 2]);
    if (!n || *n < 0) Fail(fmt::format("a count is a whole number of 0 or more, not '{}'", args[from + 2]));
    // A count too large for 32 bits is lowered to the largest one, not refused: 5000000000 becomes
    // 2147483647. The lower end was checked just above.
    c.value = static_cast<std::int32_t>(std::min<std::int64_t>(*n, INT32_MAX));
    return 3;
  }
  if (kind == "ad") {
    // The advert requests since the last `expect ad`, exactly and in order.
    need(1, "ad \"REQUEST; REQUEST...\" | ad none");
    c.kind = ConditionKind::Ad;
    // "none" is stored as empty text, so `ad none` and `ad ""` parse to the same condition.
    c.text = args[from + 1] == "none" ? "" : args[from + 1];
    return 2;
  }
  if (kind == "log" || kind == "url" || kind == "sound") {
    need(1, kind == "sound" ? "sound CLIP" : kind + " \"TEXT\"");
    c.kind = kind == "log" ? ConditionKind::Log : kind == "url" ? ConditionKind::Url : ConditionKind::Sound;
    c.text = args[from + 1];
    return 2;
  }
  Fail(fmt::format("unknown condition '{}' (see 'help expect')", kind));
}

// Looks up Class.method; of methods sharing the name, the one a call with this
// argument reaches.
void ParseMethod(const std::string& member, const std::string* argText, const ClassInfo*& cls,
                 const MethodInfo*& method) {
  // FindMethod comes first because it gives the error that lists the methods. FindMethodFor may
  // then put another overload in its place; when it finds none, the first method stays, and the
  // caller's check of the argument reports the mismatch. A null argText means that no argument was
  // written.
  auto [clsName, methodName] = SplitMember(member, "method");
  cls = &FindClass(clsName);
  method = &FindMethod(*cls, methodName);
  if (const MethodInfo* m = cls->FindMethodFor(method->name, argText)) method = m;
}

// A command's arguments after its verb, with what messages about them need.
struct Words {
  // Holds a reference and views into the caller's data, so it is good only during the parse call.
  // A verb must copy whatever its command keeps.
  const std::vector<std::string>& args;
  std::string_view usage;  // the verb's, for "usage: ..."
  std::string_view text;   // the whole command as written
  void Arity(std::size_t lo, std::size_t hi) const { cb::Arity(args, lo, hi, usage); }
  [[noreturn]] void Usage() const { Fail(fmt::format("usage: {}", usage)); }
};

// One function for all verbs that stand alone; the type argument says which empty command struct
// to build. The message takes its verb from the text, up to the first blank.
template <class T>
CommandBody NoArguments(const Words& w) {
  if (!w.args.empty()) Fail(fmt::format("'{}' takes no arguments", w.text.substr(0, w.text.find(' '))));
  return T{};
}

void CheckTimeToWait(double seconds, std::string_view what) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with negative numbers.
  if (!(seconds >= 0) || !std::isfinite(seconds)) Fail(fmt::format("{} must be 0 or more seconds", what));
  if (seconds > kMaxWaitSeconds)
    Fail(fmt::format("{} is at most {:.0f} seconds (about 115 days), not {}", what, kMaxWaitSeconds, seconds));
}

// `[OBJECT] Class.field` of watch and unwatch: an instance field, or a class-wide value
// without an object.
cmd::Watch WatchedField(const std::vector<std::string>& args, bool stop) {
  // Expects one or two words, which both callers make sure of first. The member is the last word
  // either way, so one word means that no object was given.
  cmd::Watch watch;
  watch.stop = stop;
  if (args.size() == 2) watch.object = ObjectArg(args[0]);
  watch.fieldName = args.back();
  auto [clsName, fieldName] = SplitMember(watch.fieldName, "field");
  watch.cls = ClassRegistry::Global().Find(clsName);
  const bool classWide = ClassWideValues::Find(watch.fieldName) != nullptr;
  if (!watch.cls && !classWide) Fail(fmt::format("unknown class '{}'", clsName));
  // An instance field wins over a class-wide value of the same name; a null field in the result
  // means the class-wide value is meant.
  watch.field = watch.cls ? watch.cls->FindField(fieldName) : nullptr;
  if (!watch.field && !classWide)
    Fail(fmt::format("class {} has no field '{}' and no class-wide value of that name", clsName, fieldName));
  if (!watch.field && !watch.object.empty())
    Fail(fmt::format("{} is a class-wide value: it takes no object", watch.fieldName));
  return watch;
}

// One verb of the language: what 'help' says of it and how its arguments parse.
// What it does is the Session's Run for the struct it parses into.
struct VerbSpec {
  // A plain function pointer is enough because the entries' lambdas capture nothing. Each must
  // check its word count before indexing, and either returns a complete body or throws.
  std::string_view name;
  std::string_view usage;
  std::string_view help;  // empty: left out of 'help' (help itself, aliases)
  CommandBody (*parse)(const Words&);
};

// In the order 'help' lists them.
const VerbSpec kVerbs[] = {
    {"scene", "scene NAME", "Load a scene by its name in the build list and run its first frame.",
     [](const Words& w) -> CommandBody {
       // Runs before the word count is checked, because a name with unquoted blanks also has too
       // many words, and the hint about quotes helps more than the usage line.
       if (!w.args.empty()) CheckSceneName(w.args, 0);
       w.Arity(1, 1);
       return cmd::Scene{w.args[0]};
     }},
    {"press", "press OBJECT",
     "Press the button on OBJECT and run the frame. Refused when the object is not shown, its\n"
     "button is disabled or not interactable, or its canvas is switched off.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       return cmd::Press{ObjectArg(w.args[0])};
     }},
    {"tap", "tap Class.method [ARG]",
     "Press the first button a player could press now whose wiring calls that method with\n"
     "that argument; an error when the scene offers no such button.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 2);
       const auto& a = w.args;
       cmd::Tap tap;
       // The argument's text is passed along to choose between overloads. It is converted only
       // afterwards, once the chosen method says which kind it takes.
       ParseMethod(a[0], a.size() == 2 ? &a[1] : nullptr, tap.cls, tap.method);
       if (a.size() == 2) tap.arg = ParseArg(*tap.method, *tap.cls, a[1]);
       else if (tap.method->arg != ArgKind::None)
         Fail(fmt::format("{}.{} takes {}: say which", tap.cls->name, tap.method->name, ArgKindName(tap.method->arg)));
       return tap;
     }},
    {"call", "call [OBJECT] Class.method [ARG]",
     "Call a named handler directly (animation events, trigger wiring) and run the frame.\n"
     "OBJECT (a path or an @ name) picks the component; else the first of the class. ARG\n"
     "picks the overload, as wiring does: an integer, a number, true/false, then text.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 3);
       const auto& a = w.args;
       cmd::Call call;
       // Index of the Class.method word: 0, or 1 after an object. In `call /Door Door.Open 2` it
       // becomes 1, and with 3 words in all the last is the argument.
       std::size_t at = 0;
       if (NamesObject(a[0])) {
         call.object = ObjectArg(a[0]);
         at = 1;
         if (a.size() < 2) w.Usage();
       }
       const bool withArg = a.size() == at + 2;
       ParseMethod(a[at], withArg ? &a[at + 1] : nullptr, call.cls, call.method);
       // Comes after the method lookup, so an unknown class or method is reported before a surplus
       // word is.
       if (a.size() > at + 2) w.Usage();
       if (withArg) call.arg = ParseArg(*call.method, *call.cls, a[at + 1]);
       else if (call.method->arg != ArgKind::None)
         Fail(fmt::format("{}.{} takes {}", call.cls->name, call.method->name, ArgKindName(call.method->arg)));
       return call;
     }},
    {"wait", "wait SECONDS | wait until CONDITION [SECONDS]",
     "Run frames of 1/fps real seconds for that long; or until CONDITION (anything 'expect'\n"
     "takes) holds, stopping on the frame it first does, failing after SECONDS (default 60).\n"
     "Either time is at most 10000000 seconds.",
     [](const Words& w) -> CommandBody {
       const auto& a = w.args;
       if (!a.empty() && a[0] == "until") {
         cmd::WaitUntil until;
         // Parsing starts at word 1, after "until", so the optional limit sits at 1 + used. In
         // `wait until active /Door 5`, the condition takes 2 words and a[3], the "5", is the
         // limit.
         const std::size_t used = ParseCondition(a, 1, until.condition);
         if (a.size() == 2 + used) until.limit = NumberArg(a[1 + used], "the time limit of 'wait until'");
         else if (a.size() > 2 + used) Fail("usage: wait until CONDITION [SECONDS]");
         // Runs whether or not a limit was written, so the struct's default has to pass the same
         // check.
         CheckTimeToWait(until.limit, "the time limit of 'wait until'");
         return until;
       }
       w.Arity(1, 1);
       const cmd::Wait wait{NumberArg(a[0], "the time to wait")};
       CheckTimeToWait(wait.seconds, "a time to wait");
       return wait;
     }},
    {"frames", "frames N", "Run N frames.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       auto n = ParseInteger(w.args[0]);
       if (!n || *n < 0) Fail(fmt::format("a frame count is a whole number of 0 or more, not '{}'", w.args[0]));
       return cmd::Frames{*n};
     }},
    {"set", "set [--any] KEY VALUE",
     "Write an integer under a store key. A key the game does not use is refused (with the\n"
     "nearest keys) unless --any stands before it; 'expect store' checks its key alike.",
     [](const Words& w) -> CommandBody {
       const bool any = !w.args.empty() && w.args[0] == "--any";
       // The words without --any, so that the count and the indexes below are the same with the
       // option and without it.
       const std::vector<std::string> rest(w.args.begin() + (any ? 1 : 0), w.args.end());
       Arity(rest, 2, 2, w.usage);
       if (!any) CheckStoreKey(rest[0], "set");
       return cmd::Set{rest[0], StoreValue(rest[1])};
     }},
    {"input", "input button NAME down|up | input axis NAME VALUE | input pointer X Y down|held|up",
     "Set the touch controls; the next frames see them. A pointer goes down at X Y (the\n"
     "object under it gets the drag), moves while held and stays pressed until it goes up.",
     [](const Words& w) -> CommandBody {
       const auto& a = w.args;
       if (a.empty()) w.Usage();
       // Drops the word that picks the control. Each form then checks its own count and gives its
       // own usage line, shorter than the verb's.
       const std::vector<std::string> rest(a.begin() + 1, a.end());
       if (a[0] == "button") {
         Arity(rest, 2, 2, "input button NAME down|up");
         if (rest[1] != "down" && rest[1] != "up") Fail("usage: input button NAME down|up");
         CheckInputName(InputKind::Button, rest[0]);
         return cmd::InputButton{rest[0], rest[1] == "down"};
       }
       if (a[0] == "axis") {
         Arity(rest, 2, 2, "input axis NAME VALUE");
         CheckInputName(InputKind::Axis, rest[0]);
         return cmd::InputAxis{rest[0], static_cast<float>(NumberArg(rest[1], "an axis value"))};
       }
       if (a[0] == "pointer") {
         Arity(rest, 3, 3, "input pointer X Y down|held|up");
         cmd::InputPointer pointer;
         pointer.x = static_cast<float>(NumberArg(rest[0], "a pointer X"));
         pointer.y = static_cast<float>(NumberArg(rest[1], "a pointer Y"));
         if (rest[2] == "down") pointer.action = cmd::PointerAction::Down;
         else if (rest[2] == "held") pointer.action = cmd::PointerAction::Held;
         else if (rest[2] == "up") pointer.action = cmd::PointerAction::Up;
         else Fail("usage: input pointer X Y down|held|up");
         return pointer;
       }
       Fail(fmt::format("unknown input '{}': button, axis or pointer", a[0]));
     }},
    {"enter", "enter OBJECT [WHO]",
     "Move WHO (default: the first shown object tagged \"Player\") into the trigger volume of\n"
     "OBJECT; it enters at the next physics step.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 2);
       cmd::Enter enter{ObjectArg(w.args[0]), {}};
       // Left out, who stays empty, which is how the command says that nobody was named.
       if (w.args.size() == 2) enter.who = ObjectArg(w.args[1]);
       return enter;
     }},
    {"move", "move OBJECT TARGET", "Place OBJECT at TARGET's position and rotation.",
     [](const Words& w) -> CommandBody {
       w.Arity(2, 2);
       std::string object = ObjectArg(w.args[0]);
       return cmd::Move{std::move(object), ObjectArg(w.args[1])};
     }},
    {"drive", "drive TARGET [SECONDS]",
     "Drive the shown car to TARGET as a player would: throttle, steering and brake until\n"
     "the car touches TARGET's trigger volume (or the volume takes the car in and goes\n"
     "off), then brake to a stop; fails when it has not arrived within SECONDS (60).",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 2);
       cmd::Drive drive{ObjectArg(w.args[0])};
       if (w.args.size() == 2) drive.limit = NumberArg(w.args[1], "the time limit of 'drive'");
       return drive;
     }},
    {"aim", "aim OBJECT",
     "Turn the first-person camera (the main camera) to look at the middle of OBJECT\n"
     "(its collider's, else its position); the next 'fire' shoots that way.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       return cmd::Aim{ObjectArg(w.args[0])};
     }},
    {"fire", "fire",
     "Press the fire button of the shown weapon set for a frame and let go for one: the weapon\n"
     "in hand shoots along the main camera, its bullets flying through the physics.",
     [](const Words& w) -> CommandBody {
       w.Arity(0, 0);
       return cmd::Fire{};
     }},
    {"kill", "kill OBJECT",
     "The enemy on OBJECT dies from the first-person weapons through the game's damage hooks,\n"
     "so the kill counters see it (a police fighter dies the fighter's way). Refused when it\n"
     "is not shown, already dead, or a fist fighter without NpcDamage (no weapon reaches it).",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       return cmd::Kill{ObjectArg(w.args[0])};
     }},
    {"hurt", "hurt N", "The first-person player takes N damage.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       return cmd::Hurt{NumberArg(w.args[0], "the damage")};
     }},
    {"spawn", "spawn TEMPLATE at OBJECT|[X,Y,Z]",
     "Copy a template of the running scene (a kit it or a fragment it includes defines, as\n"
     "the game instances level content) to OBJECT's position and rotation, or to a point,\n"
     "as a new root object of the scene, and run the frame: the copy has had its first frame.",
     [](const Words& w) -> CommandBody {
       const auto& a = w.args;
       // Exactly three words, so a point with blanks must be quoted: `spawn Crate at [1, 2, 3]`
       // splits into five words and gets the usage line.
       if (a.size() != 3 || (a[1] != "at" && a[1] != "AT")) w.Usage();
       cmd::Spawn spawn;
       // A leading '$' is dropped, so $Crate and Crate name the same template. A lone "$" leaves
       // nothing, which the next check refuses.
       spawn.name = !a[0].empty() && a[0].front() == '$' ? a[0].substr(1) : a[0];
       if (spawn.name.empty()) Fail("a template name is empty");
       // The first character decides: '[' makes it a point, and anything else is taken as an
       // object. Only one of point and placement is filled in.
       if (!a[2].empty() && a[2].front() == '[') {
         const std::optional<std::vector<double>> point = ParseVector(a[2]);
         if (!point || point->size() != 3) Fail(fmt::format("a position is written [X,Y,Z], not '{}'", a[2]));
         spawn.point = *point;
       } else {
         spawn.placement = ObjectArg(a[2]);
       }
       return spawn;
     }},
    {"expect", "expect [not] CONDITION",
     "Conditions: scene NAME | store [--any] KEY VALUE | active OBJECT | inactive OBJECT (own flag)\n"
     "  | shown OBJECT | hidden OBJECT (active in the hierarchy) | exists OBJECT\n"
     "  | text OBJECT \"TEXT\" | timescale VALUE | volume VALUE | interactable OBJECT\n"
     "  | fill OBJECT VALUE (within 0.001) | field [OBJECT] Class.field VALUE (numbers and\n"
     "    [x, y, z] lists within 0.0001 of the value; also < | <= | > | >= N, between A B)\n"
     "  | state OBJECT STATE | param OBJECT NAME VALUE (its animation controller)\n"
     "  | enabled OBJECT Class | disabled OBJECT Class (the component's own flag)\n"
     "  | near OBJECT TARGET DISTANCE | position OBJECT [X,Y,Z] TOLERANCE | count TAG N\n"
     "  | log \"TEXT\" | url \"TEXT\" | sound CLIP (each since the last expect of its kind)\n"
     "  | ad \"REQUEST; ...\" | ad none (exactly the advert requests since the last expect ad)",
     [](const Words& w) -> CommandBody {
       cmd::Expect expect;
       // ParseCondition ignores words beyond those it needs and returns how many it took. The
       // comparison below is what catches a surplus word, as in `expect active /Door now`.
       const std::size_t used = ParseCondition(w.args, 0, expect.condition);
       if (used != w.args.size()) Fail(fmt::format("unexpected '{}' after the condition", w.args[used]));
       return expect;
     }},
    {"help", "help [COMMAND]", "",
     [](const Words& w) -> CommandBody {
       w.Arity(0, 1);
       cmd::Help help;
       if (!w.args.empty()) help.topic = w.args[0];
       return help;
     }},
    {"tree", "tree [OBJECT]", "The shown objects under OBJECT (or the whole scene) with their components.",
     [](const Words& w) -> CommandBody {
       w.Arity(0, 1);
       cmd::Tree tree;
       if (!w.args.empty()) tree.object = ObjectArg(w.args[0]);
       return tree;
     }},
    {"show", "show OBJECT", "OBJECT's placement, flags, components and field values.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       cmd::Show show;
       show.object = ObjectArg(w.args[0]);
       return show;
     }},
    {"store", "store", "Every store key with its value.", NoArguments<cmd::Store>},
    {"methods", "methods Class", "The named methods of a class (what call and tap reach), with their argument.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       cmd::Methods methods;
       methods.cls = &FindClass(w.args[0]);
       return methods;
     }},
    {"keys", "keys", "Every store key the game uses, with its value now and what it means.", NoArguments<cmd::Keys>},
    {"buttons", "buttons [--all]",
     "Every button a player could press now, with its label and wiring; with --all every\n"
     "button of the scene, and why each that cannot be pressed now cannot (as 'press' says).",
     [](const Words& w) -> CommandBody {
       w.Arity(0, 1);
       if (!w.args.empty() && w.args[0] != "--all") w.Usage();
       cmd::Buttons buttons;
       buttons.all = !w.args.empty();
       return buttons;
     }},
    {"volumes", "volumes",
     "Every trigger volume of the scene: its path, armed or off (and why), and the\n"
     "components on it that its enters and exits reach.",
     NoArguments<cmd::Volumes>},
    {"inputs", "inputs",
     "The touch-control buttons and axes: those set and those the game read in this scene,\n"
     "with their values now, and the pointer.",
     NoArguments<cmd::Inputs>},
    {"watch", "watch [OBJECT] Class.field | watch off",
     "Print each change of the field in the trace (kind \"watch\"), checked once a frame:\n"
     "OBJECT's component, else the first of the class, or a class-wide value. 'watch off'\n"
     "stops every watch.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 2);
       // "off" is tested before WatchedField, which would refuse it for having no dot. For the
       // same reason it can't clash with a real Class.field.
       if (w.args.size() == 1 && w.args[0] == "off") {
         cmd::Watch off;
         off.all = true;
         return off;
       }
       return WatchedField(w.args, false);
     }},
    {"unwatch", "unwatch [OBJECT] Class.field", "Stop watching the field.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 2);
       return WatchedField(w.args, true);
     }},
    {"trace", "trace on|off", "Print every event as it happens, or stop.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       if (w.args[0] != "on" && w.args[0] != "off") w.Usage();
       return cmd::Trace{w.args[0] == "on"};
     }},
    {"snapshot", "snapshot FILE.svg",
     "Write a drawing of the game now: the world from above, the shown screens with\n"
     "their buttons (pressable or why not), the scene, time and store keys written.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       const std::string& file = w.args[0];
       // The length test refuses a bare ".svg" and also keeps size() - 4 from wrapping round for
       // shorter names. The ending is compared by case, so ".SVG" is refused.
       if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".svg") != 0)
         Fail(fmt::format("a snapshot is an .svg file, not '{}'", file));
       return cmd::Snapshot{file};
     }},
    {"history", "history", "The commands typed so far; !N runs number N again, !! the last one.",
     NoArguments<cmd::History>},
    {"record", "record FILE.scn | record off",
     "Write the commands that succeed from now on, with the expectations typed, as a\n"
     "scenario file that 'cellbreak run' plays; 'record off' (or leaving) writes it.",
     [](const Words& w) -> CommandBody {
       w.Arity(1, 1);
       // A default Record, with no file set, stands for "off". A recording can therefore not be
       // given the name "off".
       if (w.args[0] == "off") return cmd::Record{};
       cmd::Record record;
       record.file = w.args[0];
       return record;
     }},
    {"quit", "quit", "Leave the console (also: exit, end of input).", NoArguments<cmd::Quit>},
    {"exit", "quit", "", NoArguments<cmd::Quit>},
};

// Names match exactly and by case. The pointer is into the static table, so it stays valid after
// the call, and null means that there is no such verb.
const VerbSpec* FindVerb(std::string_view name) {
  for (const VerbSpec& v : kVerbs)
    if (v.name == name) return &v;
  return nullptr;
}

}  // namespace

// Taken from the table, so a new verb shows up here by itself, along with the entries that have no
// help text, such as help and exit.
std::vector<std::string> VerbNames() {
  std::vector<std::string> names;
  for (const VerbSpec& v : kVerbs) names.emplace_back(v.name);
  return names;
}

// Written by hand: a condition added to ParseCondition has to be added here too, as nothing ties
// the two together.
std::vector<std::string> ConditionNames() {
  return {"not",      "scene",     "store",  "active", "inactive", "shown", "hidden",      "exists",   "text",
          "fill",     "timescale", "volume", "field",  "state",    "param", "enabled",     "disabled", "near",
          "position", "count",     "ad",     "log",    "url",      "sound", "interactable"};
}

// Only the address is kept, so the vector must outlive this object. The earlier pointer is saved
// so that such objects can nest.
SceneNamesForParsing::SceneNamesForParsing(const std::vector<std::string>& names) : previous_(sceneNames) {
  sceneNames = &names;
}
// Puts the outer list back, or null. Nested objects must therefore end in reverse order, and on
// the thread that made them, as scoped locals do.
SceneNamesForParsing::~SceneNamesForParsing() { sceneNames = previous_; }

// Borrows the library in the same way, and restores the earlier one at the end. Null is not a way
// to turn the check off: the assert refuses it.
InputNamesForParsing::InputNamesForParsing(const SceneLibrary* scenes) : previous_(inputScenes) {
  assert(scenes && "input names are checked against a scene library");
  inputScenes = scenes;
}
InputNamesForParsing::~InputNamesForParsing() { inputScenes = previous_; }

// Ranks names by edit distance, ignoring case, and returns at most `most` of them, nearest first.
// The limit grows with the typed name: 4 letters allow 2 edits, 12 letters allow 4. An empty
// result means that nothing was close enough.
std::vector<std::string> NearestNames(std::string_view name, const std::vector<std::string>& names, std::size_t most) {
  // Takes an unsigned char because std::tolower is undefined for negative values, which a plain
  // char may have outside ASCII.
  auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  auto distance = [&](std::string_view a, std::string_view b) {
    // One row of the edit distance table, reused for each letter of a: row[j] is the cost of
    // turning the letters of a read so far into the first j of b. It starts as 0, 1, 2 and so on,
    // the insertions needed from an empty string.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        // The old row[j] is the diagonal for the next column, so it has to be saved before it is
        // overwritten.
        const std::size_t above = row[j];
        // The cheapest of a deletion, an insertion and a replacement, the last being free when the
        // letters match. "coin" against "Coins" ends at 1: four free matches and one insertion.
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  // Near: at most a third of the name's letters wrong (at least two may be).
  const std::size_t farthest = std::max<std::size_t>(2, name.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& n : names)
    if (const std::size_t d = distance(name, n); d <= farthest) scored.emplace_back(d, n);
  // Stable, so names at the same distance keep the order of the list given and the suggestions
  // don't vary between runs.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < scored.size() && i < most; ++i) out.push_back(scored[i].second);
  return out;
}

// Takes the text only if the whole of it is a finite number. "3x" fails because parsing stops
// before the end, and empty text fails as no number at all.
std::optional<double> ParseNumber(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  // std::from_chars doesn't accept a leading plus sign, so it is stepped over to let +5 mean 5.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, v);
  // from_chars reads "inf" and "nan" as valid numbers, which is why finiteness is tested as well.
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Reads a bracketed list of any length; callers that need three numbers check the size themselves.
// "[1, 2]" gives two values and "[]" an empty vector, which is not the same as nullopt, the answer
// for malformed text.
std::optional<std::vector<double>> ParseVector(std::string_view text) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
  };
  text = trim(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::vector<double> out;
  if (trim(text).empty()) return out;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    // A missing number leaves an empty piece, which ParseNumber refuses, so "[1,]" and "[1,,2]"
    // both fail as a whole.
    auto v = ParseNumber(trim(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (comma == std::string_view::npos) return out;
    at = comma + 1;
  }
}

// Whole 64-bit decimal numbers only: "1.5" stops at the dot and fails, and a number too large for
// 64 bits is an error, not a clipped value. Callers narrow the range further.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

// Splits a line at blanks, drops a comment and resolves quotes. If `end` is given, it receives the
// offset just after the last word, or 0 when there is none, which lets ParseCommand cut the
// comment off the text it keeps.
std::vector<std::string> SplitArguments(std::string_view line, std::size_t* end) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::size_t last = 0;
  while (i < line.size()) {
    const char ch = line[i];
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      ++i;
      continue;
    }
    if (ch == '#') break;
    std::string arg;
    while (i < line.size()) {
      const char c = line[i];
      // A '#' ends a word even without a blank before it, so a#b gives just "a". Inside quotes it
      // is an ordinary character.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#') break;
      // Quotes may open in the middle of a word and only group its characters: ab"c d"e is the one
      // word abc de. A pair with nothing inside still yields a word, an empty one.
      if (c != '"') {
        arg += c;
        ++i;
        continue;
      }
      ++i;  // opening quote
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        // A backslash escapes only a quote or another backslash. Before anything else it stays in
        // the text, so "a\n" keeps both the backslash and the n.
        if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) arg += line[i++];
        else arg += q;
      }
      if (!closed) Fail("a quote is not closed");
    }
    out.push_back(std::move(arg));
    // Set only after a complete word, so trailing blanks and a comment lie beyond it, while a
    // closing quote is included.
    last = i;
  }
  if (end) *end = last;
  return out;
}

// The counterpart of SplitArguments: words with blanks, quotes, '#' or backslashes are quoted, and
// so is an empty word, which would otherwise vanish. Escaping the backslash matters at the end of
// a word: without it, a last backslash would take the closing quote with it.
std::string QuoteArgument(std::string_view arg) {
  const bool plain = !arg.empty() && arg.find_first_of(" \t\"#\\") == std::string_view::npos;
  if (plain) return std::string(arg);
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Takes names such as @Door, @Door.keys or @Door.keys[2]; the last gives class Door, field keys
// and index 2. The class and field must exist, or it throws. Whether a component is there is not
// looked at.
AtName ParseAtName(std::string_view name) {
  if (name.size() < 2 || name.front() != '@') Fail(fmt::format("'{}' is not an @ name", name));
  std::string_view rest = name.substr(1);
  AtName at;
  const std::size_t dot = rest.find('.');
  // Without a dot, dot is npos and substr takes the whole rest as the class name.
  at.cls = std::string(rest.substr(0, dot));
  const ClassInfo& cls = FindClass(at.cls);
  if (dot == std::string_view::npos) return at;
  std::string_view field = rest.substr(dot + 1);
  if (const std::size_t open = field.find('['); open != std::string_view::npos) {
    if (field.back() != ']') Fail(fmt::format("'{}': an index is written [i]", name));
    // The last character is known to be ']' and comes after '[', so the length can't go below 0.
    // In "keys[2]", open is 4 and the size 7, which leaves 1 character. Empty brackets give an
    // empty text, which ParseInteger refuses.
    auto index = ParseInteger(field.substr(open + 1, field.size() - open - 2));
    if (!index || *index < 0) Fail(fmt::format("'{}': an index is a whole number of 0 or more", name));
    at.index = static_cast<std::size_t>(*index);
    field = field.substr(0, open);
  }
  if (field.empty()) Fail(fmt::format("'{}': no field after the dot", name));
  at.field = std::string(field);
  if (!cls.FindField(at.field)) {
    std::vector<std::string> names;
    for (const FieldInfo& f : cls.fields) names.push_back(f.name);
    Fail(fmt::format("class {} has no field '{}'{}", cls.name, at.field,
                     names.empty() ? std::string() : " (fields: " + Join(names, ", ") + ")"));
  }
  return at;
}

// A blank or plain comment line gives nullopt, a line starting with "##" gives a command that
// carries just its text, and any other line gives a parsed command or throws. A lineNumber of 0
// means that the line has no place in a file.
std::optional<Command> ParseCommand(std::string_view line, int lineNumber) {
  try {
    // The text without its comment, for messages.
    std::size_t end = 0;
    std::vector<std::string> words = SplitArguments(line, &end);
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    // Must come before the test for no words: the splitter takes '#' as a comment, so a note has
    // no words either and would be dropped.
    if (trimmed.substr(0, 2) == "##") {
      Command note;
      note.line = lineNumber;
      trimmed.remove_prefix(2);
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
      while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r' || trimmed.back() == '\n'))
        trimmed.remove_suffix(1);
      note.text = std::string(trimmed);
      return note;
    }
    if (words.empty()) return std::nullopt;
    Command cmd;
    cmd.line = lineNumber;
    // There is at least one word here, so a non-blank character exists and begin can't be npos.
    const std::size_t begin = line.find_first_not_of(" \t");
    cmd.text = std::string(line.substr(begin, end - begin));
    const VerbSpec* verb = FindVerb(words.front());
    if (!verb) Fail(fmt::format("unknown command '{}' (see 'help')", words.front()));
    const std::vector<std::string> args(words.begin() + 1, words.end());
    // The verb gets a view of cmd.text, which is why the text is filled in before this call.
    cmd.body = verb->parse(Words{args, verb->usage, cmd.text});
    return cmd;
  } catch (const ScriptError& e) {
    // Adds the number only to an error that has none. With no line of its own to give, the error
    // passes on unchanged.
    if (e.Line() == 0 && lineNumber > 0) throw ScriptError(lineNumber, e.Message());
    throw;
  }
}

// Fails at the first bad line, so a Script that is returned has been parsed to its end. The file
// name is only stored here, not opened.
Script Script::Parse(std::string_view text, std::string file) {
  Script script;
  script.file = std::move(file);
  int lineNumber = 0;
  std::size_t pos = 0;
  // The test allows pos to equal the size, so empty text still makes one pass, over an empty line.
  // The loop really ends at the breaks below, once a line reaches the end of the text.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    const std::string_view line = text.substr(pos, end - pos);
    std::vector<std::string> words;
    try {
      // The line is split here to spot skip and xfail, which are not in kVerbs, and again in
      // ParseCommand if it is neither. An unclosed quote already throws here, so the line number
      // has to be added here too.
      words = SplitArguments(line);
    } catch (const ScriptError& e) {
      throw ScriptError(lineNumber, e.Message());
    }
    if (!words.empty() && (words[0] == "skip" || words[0] == "xfail")) {
      // As one marker also rules out a second, a file has skip or xfail but not both. Blank lines
      // and plain # comments may stand before it, since they add no command.
      if (!script.commands.empty() || script.skip || script.xfail)
        throw ScriptError(lineNumber, fmt::format("'{}' stands at the top of a file, before any command", words[0]));
      if (words.size() != 2 || words[1].empty())
        throw ScriptError(lineNumber, fmt::format("usage: {} \"REASON\"", words[0]));
      (words[0] == "skip" ? script.skip : script.xfail) = words[1];
      if (end == text.size()) break;
      pos = end + 1;
      continue;
    }
    std::optional<Command> cmd = ParseCommand(line, lineNumber);
    if (cmd) {
      // ParseCommand accepts the console verbs, so they are turned away here, where the text is
      // known to be a scenario file.
      if (cmd->Kind() == VerbKind::Console)
        throw ScriptError(lineNumber, fmt::format("'{}' is a console command", cmd->text));
      script.commands.push_back(std::move(*cmd));
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  return script;
}

Script Script::Load(const std::filesystem::path& path) {
  // Binary mode leaves line ends as they are in the file. A "\r" before the line break does no
  // harm, as the splitter treats it as a blank.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(0, fmt::format("cannot read {}", path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  // Tells a read error from an empty file: an empty file doesn't set this bit and parses to a
  // script without commands.
  if (in.bad()) throw ScriptError(0, fmt::format("cannot read {}", path.string()));
  return Parse(text.str(), path.string());
}

// With a topic, gives that verb's usage and help, or a line saying there is no such command; it
// doesn't throw. Verbs with an empty help text are left out of the list, and as a topic they get
// the same answer as an unknown name.
std::string HelpText(std::string_view topic) {
  std::string out;
  if (!topic.empty()) {
    for (const VerbSpec& v : kVerbs)
      if (!v.help.empty() && v.name == topic) return fmt::format("{}\n  {}\n", v.usage, v.help);
    return fmt::format("no command '{}'; 'help' lists them\n", topic);
  }
  out += "Commands (one a line; # starts a comment; \"quotes\" hold blanks):\n";
  for (const VerbSpec& v : kVerbs)
    if (!v.help.empty()) out += fmt::format("  {}\n", v.usage);
  out +=
      "Objects: /Path/From/Root | Name (first of that name in scene order) | @Class |\n"
      "  @Class.field | @Class.field[i] (the object a field of the first such component refers to)\n"
      "At the top of a file: skip \"REASON\" (not played) | xfail \"REASON\" (expected to fail)\n"
      "'help COMMAND' tells more; in the console at a terminal, Tab completes what you type.\n";
  return out;
}

}  // namespace cb
