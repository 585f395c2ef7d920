// Removes each reference of a set of gameplay scene files in turn (a field whose
// value names an object, or one entry of a list of them) and plays a scenario of
// that level over the result. Every removal must be refused at load with the file,
// line and column; or be reported at play naming the scene, object, component and
// field; or leave the play as it was; or be a field the rules call optional or
// allow to be empty, whose absence is silent. A removal that changes the play
// without a word fails the test, and so does a crash: each play runs in a process
// of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/reflect/ClassInfo.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/SceneParser.h"
#include "runner/Scenario.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// A scenario and the scene files of its level whose references are removed.
struct LevelPlay {
  const char* scenario;            // under scenarios/
  const char* scene;               // the scene it plays, which includes the files
  std::vector<const char*> files;  // under scenes/
};

const LevelPlay kPlays[] = {
    {"combat_fistfight.scn", "GamePlaykyn", {"GamePlaykyn/Level03.yaml", "fragments/FistFighters.yaml"}},
    {"combat_level18.scn", "GamePlaykyn", {"GamePlaykyn/Level18.yaml", "fragments/FistFighters.yaml"}},
    {"combat_second_level.scn", "MainGamePlay", {"MainGamePlay/Level02.yaml", "fragments/FistFighters.yaml"}},
    {"second/level00.scn",
     "MainGamePlay",
     {"MainGamePlay/Level00.yaml", "MainGamePlay/Events.yaml", "fragments/Guards.yaml"}},
    {"prison/level04.scn", "GamePlaykyn", {"GamePlaykyn/Level04.yaml"}},
    {"prison_level5.scn", "GamePlaykyn", {"GamePlaykyn/Level05.yaml"}},
};

// Fields the rules call optional, or allow to be empty: without them the component
// follows the rule for their absence and reports nothing. `indexedIn`: files of
// levels that index the list's entries, where a missing entry must be reported.
struct Optional {
  const char* cls;
  const char* field;
  std::vector<const char*> indexedIn;
  const char* rule;
};

const Optional kOptional[] = {
    {"HealthManager_AA", "HealthBar", {}, "a missing health bar only skips the bar"},
    {"LevelHandlers",
     "enemyafterconv",
     {"GamePlaykyn/Level04.yaml", "GamePlaykyn/Level05.yaml"},
     "the characters switched to fighting when a conversation ends, which may be none; the striking jobs index "
     "their watchers, entries 0 and 1"},
    {"LevelHandlers", "FinalPanel", {}, "the cleared panel is shown if set"},
    {"LevelHandlers", "MsgPanel", {}, "the message panel, entry 0, is shown if set"},
    {"LevelHandlers", "SecondGrouppoint", {}, "the second group is shown if set"},
    {"LevelHandlers", "rockpart", {}, "the debris of a stroke is shown and hidden if set"},
    {"FightingPed_AA", "enemycol", {}, "the fists switched on by a punch; with none the punch hits nothing"},
    {"damageGiver", "HitFx", {}, "a hit without an effect template spawns none"},
    {"LevelHandler", "enemyafterconv", {}, "the fighters woken when the conversation ends, which may be none"},
    {"Destination", "NewEnemy", {}, "the enemies a volume releases, which may be none (the volume then stays armed)"},
    {"Destination1", "NewEnemy", {}, "the enemies a volume releases, which may be none (the volume then stays armed)"},
    {"Destination1", "clothstatemet", {}, "the clothes notice is shown if set"},
};

const Optional* FindOptional(const std::string& cls, const std::string& field, const std::string& file) {
  for (const Optional& o : kOptional)
    if (cls == o.cls && field == o.field) {
      for (const char* indexed : o.indexedIn)
        if (file == indexed) return nullptr;
      return &o;
    }
  return nullptr;
}

// --- the scene file as JSON, which YAML reads back as the same tree -------------

void EmitString(const std::string& text, std::string& out) {
  out += '"';
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += fmt::format("\\u{:04x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void Emit(const SceneValue& v, std::string& out) {
  switch (v.kind) {
    case SceneValue::Kind::Null: out += "null"; break;
    case SceneValue::Kind::Scalar: EmitString(v.scalar, out); break;
    case SceneValue::Kind::List:
      out += '[';
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ",\n";
        Emit(v.items[i], out);
      }
      out += ']';
      break;
    case SceneValue::Kind::Map:
      out += '{';
      for (std::size_t i = 0; i < v.entries.size(); ++i) {
        if (i) out += ",\n";
        EmitString(v.entries[i].first, out);
        out += ": ";
        Emit(v.entries[i].second, out);
      }
      out += '}';
      break;
  }
}

std::string Emitted(const SceneValue& v) {
  std::string out;
  Emit(v, out);
  return out + "\n";
}

// --- the references of a file ---------------------------------------------------

struct Mutation {
  std::string file;  // under scenes/
  std::string cls;
  std::string field;
  std::string what;  // "FILE:LINE:COLUMN Class.field[entry]"
  std::string text;  // the file without the reference
};

bool IsReference(const FieldInfo& field) {
  // Object paths and paths of objects with a component, one or a list of them.
  return field.ops->TypeName().find("path") != std::string::npos;
}

class MutationFinder {
 public:
  MutationFinder(std::string file, SceneValue& root) : file_(std::move(file)), root_(root) {}

  std::vector<Mutation> Find() {
    for (const char* list : {"objects", "templates"})
      if (SceneValue* objects = Member(root_, list)) Objects(*objects);
    return std::move(found_);
  }

 private:
  static SceneValue* Member(SceneValue& map, std::string_view key) {
    if (!map.IsMap()) return nullptr;
    for (auto& [k, v] : map.entries)
      if (k == key) return &v;
    return nullptr;
  }

  void Objects(SceneValue& list) {
    if (!list.IsList()) return;
    for (SceneValue& o : list.items) Object(o);
  }

  // An object entry, an instance entry or the changes to a child of an instance.
  void Object(SceneValue& o) {
    if (!o.IsMap()) return;
    if (SceneValue* components = Member(o, "components")) {
      if (components->IsList()) {
        for (SceneValue& c : components->items) Component(c);
      } else if (components->IsMap()) {
        for (auto& [key, fields] : components->entries) Fields(key.substr(0, key.find('#')), fields);
      }
    }
    if (SceneValue* added = Member(o, "addComponents"); added && added->IsList())
      for (SceneValue& c : added->items) Component(c);
    if (SceneValue* children = Member(o, "children")) {
      if (children->IsList()) Objects(*children);
      else if (children->IsMap())
        for (auto& [path, change] : children->entries) Object(change);
    }
    if (SceneValue* added = Member(o, "addChildren")) Objects(*added);
  }

  void Component(SceneValue& c) {
    if (SceneValue* cls = Member(c, "class"); cls && cls->IsScalar()) Fields(cls->scalar, c);
  }

  void Fields(const std::string& clsName, SceneValue& fields) {
    const ClassInfo* cls = ClassRegistry::Global().Find(clsName);
    if (!cls || !fields.IsMap()) return;
    for (auto& [key, value] : fields.entries) {
      const FieldInfo* field = cls->FindField(key);
      if (!field || !IsReference(*field)) continue;
      if (value.IsScalar()) {
        // The reference written null: as if the entry never set it.
        const SceneValue kept = value;
        value = SceneValue();
        Add(clsName, key, kept.mark, "");
        value = kept;
      } else if (value.IsList()) {
        for (std::size_t i = 0; i < value.items.size(); ++i) {
          if (value.items[i].IsNull()) continue;
          const SceneValue kept = value.items[i];
          value.items.erase(value.items.begin() + static_cast<std::ptrdiff_t>(i));
          Add(clsName, key, kept.mark, fmt::format("[{}]", i));
          value.items.insert(value.items.begin() + static_cast<std::ptrdiff_t>(i), kept);
        }
      }
    }
  }

  void Add(const std::string& cls, const std::string& field, SourceMark at, const std::string& entry) {
    found_.push_back({file_, cls, field, fmt::format("{}:{}:{} {}.{}{}", file_, at.line, at.column, cls, field, entry),
                      Emitted(root_)});
  }

  std::string file_;
  SceneValue& root_;
  std::vector<Mutation> found_;
};

// --- playing ---------------------------------------------------------------------

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The trace of a play without its last line, which holds the real time it took.
std::string Played(const ScenarioResult& r) {
  std::string out = r.output;
  const std::size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  out.resize(last == std::string::npos ? 0 : last + 1);
  return out;
}

ScenarioResult PlayLevelOn(std::shared_ptr<const SceneLibrary> scenes, const Script& script) {
  ScenarioOptions options;
  options.scenes = std::move(scenes);
  options.trace = true;
  return Scenario::Run(script, options);
}
ScenarioResult PlayLevelOn(const fs::path& scenes, const Script& script) {
  return PlayLevelOn(std::make_shared<SceneLibrary>(scenes), script);
}

enum class Verdict {
  RefusedAtLoad,
  ReportedAtPlay,
  Unchanged,
  OptionalAbsent,
  Silent,
  Unnamed,
  OptionalReported,
  Crashed
};

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::RefusedAtLoad: return "refused at load";
    case Verdict::ReportedAtPlay: return "reported at play";
    case Verdict::Unchanged: return "play unchanged";
    case Verdict::OptionalAbsent: return "optional, absent without a report";
    case Verdict::Silent: return "play changed without a report";
    case Verdict::Unnamed: return "reported without naming the scene, object, component and field";
    case Verdict::OptionalReported: return "an optional field's absence reported";
    case Verdict::Crashed: return "crashed";
  }
  return "?";
}

// Loads and plays one mutation; in a child process, so that a crash is seen as one.
std::pair<Verdict, std::string> Judge(const LevelPlay& play, const Script& script, const fs::path& scenes,
                                      const std::string& baseline, const Mutation& m) {
  auto library = std::make_shared<SceneLibrary>(scenes);
  try {
    library->Get(play.scene);
  } catch (const SceneFileError& e) {
    if (e.Mark().line > 0 && e.Mark().column > 0) return {Verdict::RefusedAtLoad, e.what()};
    return {Verdict::Unnamed, e.what()};
  }
  const ScenarioResult r = PlayLevelOn(library, script);
  std::string faults;
  bool named = false;
  // Named by the component holding the field, or by the one that reads another's
  // field (a volume reading the level's panels), which names it with its class.
  const std::regex fault(fmt::format(
      R"(fault scene "{0}" \(.*\): object /.*, component ({1}( \(.*\))?, field "{2}"|.*, field "{1}\.{2}"))",
      play.scene, m.cls, m.field));
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("] fault ") == std::string::npos) continue;
    faults += line + "\n";
    named = named || std::regex_search(line, fault);
  }
  const Optional* optional = FindOptional(m.cls, m.field, m.file);
  if (named) return {optional ? Verdict::OptionalReported : Verdict::ReportedAtPlay, faults};
  if (!faults.empty()) return {Verdict::Unnamed, faults};
  if (r.passed && Played(r) == baseline) return {Verdict::Unchanged, ""};
  if (optional) return {Verdict::OptionalAbsent, optional->rule};
  return {Verdict::Silent, r.passed ? "the trace differs" : r.failure};
}

// A copy of the shipped scenes for one play at a time, removed at the end.
class SceneDirectory {
 public:
  explicit SceneDirectory(int slot) {
    dir_ = fs::path(::testing::TempDir()) / fmt::format("cellbreak_mutations_{}_{}", ::getpid(), slot);
    fs::remove_all(dir_);
    fs::copy(CELLBREAK_SCENES_DIR, dir_, fs::copy_options::recursive);
  }
  ~SceneDirectory() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  SceneDirectory(const SceneDirectory&) = delete;
  SceneDirectory& operator=(const SceneDirectory&) = delete;
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

struct Job {
  const LevelPlay* play;
  const Script* script;
  const std::string* baseline;
  Mutation mutation;
};

// Plays the jobs in child processes, a few at once, each on a scene directory of
// its own with the one file changed.
class Judges {
 public:
  static constexpr int kSlots = 3;
  static constexpr std::size_t kDetail = 2000;  // what a child says fits in a pipe

  explicit Judges(std::vector<Job> jobs) : jobs_(std::move(jobs)) {
    for (int i = 0; i < kSlots; ++i) slots_.push_back(std::make_unique<SceneDirectory>(i));
  }

  // Plays every job; Results()[i] is the verdict on Jobs()[i].
  void Run() {
    results_.resize(jobs_.size());
    std::size_t next = 0;
    std::map<pid_t, Running> running;
    std::vector<int> free;
    for (int i = 0; i < kSlots; ++i) free.push_back(i);
    while (next < jobs_.size() || !running.empty()) {
      while (next < jobs_.size() && !free.empty()) {
        Running r{next++, free.back(), -1};
        free.pop_back();
        const pid_t child = Start(r);
        running.emplace(child, r);
      }
      int status = 0;
      const pid_t done = ::waitpid(-1, &status, 0);
      ASSERT_GT(done, 0);
      auto it = running.find(done);
      ASSERT_NE(it, running.end());
      Finish(it->second, status);
      free.push_back(it->second.slot);
      running.erase(it);
    }
  }

  const std::vector<Job>& Jobs() const { return jobs_; }
  const std::vector<std::pair<Verdict, std::string>>& Results() const { return results_; }

 private:
  struct Running {
    std::size_t job;
    int slot;
    int pipe;  // the child's verdict comes through it
  };

  fs::path FileOf(const Running& r) const { return slots_[r.slot]->Dir() / jobs_[r.job].mutation.file; }

  pid_t Start(Running& r) {
    const Job& job = jobs_[r.job];
    const fs::path path = FileOf(r);
    originals_.try_emplace(path, ReadAll(path));
    WriteAll(path, job.mutation.text);
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
      ::close(ends[0]);
      std::pair<Verdict, std::string> judged;
      try {
        judged = Judge(*job.play, *job.script, slots_[r.slot]->Dir(), *job.baseline, job.mutation);
      } catch (const std::exception& e) {
        judged = {Verdict::Crashed, std::string("an exception left the play: ") + e.what()};
      }
      auto& [verdict, detail] = judged;
      if (detail.size() > kDetail) detail.resize(kDetail);
      const std::string message = std::to_string(static_cast<int>(verdict)) + " " + detail;
      for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = ::write(ends[1], message.data() + sent, message.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    r.pipe = ends[0];
    return child;
  }

  void Finish(const Running& r, int status) {
    const fs::path path = FileOf(r);
    WriteAll(path, originals_.at(path));
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(r.pipe, buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<std::size_t>(n));
    ::close(r.pipe);
    std::pair<Verdict, std::string> result{Verdict::Crashed, fmt::format("wait status {}", status)};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !message.empty()) {
      const std::size_t space = message.find(' ');
      result = {static_cast<Verdict>(std::stoi(message.substr(0, space))),
                space == std::string::npos ? "" : message.substr(space + 1)};
    }
    results_[r.job] = std::move(result);
  }

  std::vector<Job> jobs_;
  std::vector<std::unique_ptr<SceneDirectory>> slots_;
  std::map<fs::path, std::string> originals_;
  std::vector<std::pair<Verdict, std::string>> results_;
};

TEST(SceneFaultMutation, EveryRemovedReferenceIsRefusedReportedOrOptional) {
  SceneDirectory scenes(-1);
  std::vector<std::unique_ptr<Script>> scripts;
  std::vector<std::unique_ptr<std::string>> baselines;
  std::vector<Job> jobs;
  for (const LevelPlay& play : kPlays) {
    scripts.push_back(
        std::make_unique<Script>(Script::Load(fs::path(CELLBREAK_SOURCE_DIR) / "scenarios" / play.scenario)));
    const ScenarioResult first = PlayLevelOn(scenes.Dir(), *scripts.back());
    ASSERT_TRUE(first.passed) << first.output;
    baselines.push_back(std::make_unique<std::string>(Played(first)));
    for (const char* file : play.files) {
      const fs::path path = scenes.Dir() / file;
      const std::string original = ReadAll(path);
      SceneValue root = ReadYamlDocument(original, file);
      // The file written back unchanged plays as the original does.
      WriteAll(path, Emitted(root));
      const ScenarioResult rewritten = PlayLevelOn(scenes.Dir(), *scripts.back());
      WriteAll(path, original);
      ASSERT_EQ(Played(rewritten), *baselines.back()) << file << " written back plays differently";
      std::vector<Mutation> mutations = MutationFinder(file, root).Find();
      ASSERT_FALSE(mutations.empty()) << file;
      for (Mutation& m : mutations) jobs.push_back({&play, scripts.back().get(), baselines.back().get(), std::move(m)});
    }
  }
  Judges judges(std::move(jobs));
  judges.Run();

  std::map<Verdict, int> counts;
  std::string failures;
  for (std::size_t i = 0; i < judges.Jobs().size(); ++i) {
    const Job& job = judges.Jobs()[i];
    const auto& [verdict, detail] = judges.Results()[i];
    ++counts[verdict];
    if (verdict == Verdict::Silent || verdict == Verdict::Unnamed || verdict == Verdict::OptionalReported ||
        verdict == Verdict::Crashed)
      failures +=
          fmt::format("{} ({}): {}\n  {}\n", job.mutation.what, job.play->scenario, VerdictName(verdict), detail);
  }
  for (const auto& [verdict, n] : counts) std::printf("%4d %s\n", n, VerdictName(verdict));
  std::printf("%4zu references removed\n", judges.Jobs().size());
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace cb
