/*
 * Sums up what scenario runs reached and writes it as JSON or as a text summary. Merge folds one
 * record into another, so a caller can gather many results before asking for either report. Both
 * reports set the record against what could have been reached: the scene names passed in, the
 * fixed level count of each campaign, the buttons noted as offered, and the method names in the
 * global ClassRegistry. That registry is read while the report is written, so uncalled methods
 * show only for classes registered by then. The maps and sets are ordered, so equal records give
 * equal output.
 */
#include "runner/Coverage.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassInfo.h"
#include "runner/Session.h"

namespace cb {

namespace {

// A class's named methods, each name once (a name may carry several argument kinds).
std::vector<std::string> MethodNames(const std::string& className) {
  std::vector<std::string> names;
  // A class the registry does not know gives an empty list, which callers treat like a class
  // without named methods.
  if (const ClassInfo* cls = ClassRegistry::Global().Find(className))
    for (const MethodInfo& m : cls->methods)
      if (std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
  return names;
}

// Puts the formatted items between brackets. A length above 1 means that something already follows
// the opening bracket, so the comma goes before every item but the first: 3 and 7 give [3,7], and
// no items give [].
template <class Items, class Format>
std::string JsonList(const Items& items, Format format) {
  std::string out = "[";
  for (const auto& item : items) out += (out.size() > 1 ? "," : "") + format(item);
  return out + "]";
}

std::string Quote(const std::string& s) { return JsonQuote(s); }

// The classes to report: those in a scene loaded with named methods, and any called.
std::set<std::string> ReportedClasses(const Coverage& c) {
  std::set<std::string> out;
  for (const std::string& cls : c.classes)
    if (!MethodNames(cls).empty()) out.insert(cls);
  // A class with calls is reported even when the registry lists no named methods for it.
  for (const auto& [cls, methods] : c.calls) out.insert(cls);
  return out;
}

// Keeps the order of the class's method table. A class without an entry in `calls` gives all its
// names, and a called name that the registry does not list has no effect here.
std::vector<std::string> NotCalled(const Coverage& c, const std::string& cls) {
  std::vector<std::string> out;
  const auto called = c.calls.find(cls);
  for (const std::string& m : MethodNames(cls))
    if (called == c.calls.end() || !called->second.count(m)) out.push_back(m);
  return out;
}

// std::set_difference needs both ranges in the same sort order, which std::set provides. Items
// found only in `some` are ignored: {a, b, c} against {b, x} leaves a and c.
std::vector<std::string> Missing(const std::set<std::string>& all, const std::set<std::string>& some) {
  std::vector<std::string> out;
  std::set_difference(all.begin(), all.end(), some.begin(), some.end(), std::back_inserter(out));
  return out;
}

// Shows the first `most` items and counts the rest: 14 items with the default limit give twelve,
// then ", ... (2 more)".
std::string Join(const std::vector<std::string>& items, std::size_t most = 12) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < most; ++i) out += (i ? ", " : "") + items[i];
  if (items.size() > most) out += fmt::format(", ... ({} more)", items.size() - most);
  return out;
}

}  // namespace

// Every name other than "prison" gets the second campaign's count; an unknown campaign is not
// reported as an error.
int Coverage::LevelsOf(const std::string& campaign) {
  return campaign == "prison" ? levels::kPrisonLevels : levels::kSecondCampaignLevels;
}

// Counts are added and sets are united, so the order of merging does not change the result. A
// scene loaded twice here and three times there ends at 5, while a level played in both still
// counts once. Entries missing here are created by operator[], starting from 0 or an empty set.
void Coverage::Merge(const Coverage& other) {
  for (const auto& [scene, n] : other.scenes) scenes[scene] += n;
  for (const auto& [campaign, played] : other.levels) levels[campaign].insert(played.begin(), played.end());
  for (const auto& [scene, paths] : other.offered) offered[scene].insert(paths.begin(), paths.end());
  for (const auto& [scene, paths] : other.pressed) pressed[scene].insert(paths.begin(), paths.end());
  for (const auto& [cls, methods] : other.calls)
    for (const auto& [method, n] : methods) calls[cls][method] += n;
  classes.insert(other.classes.begin(), other.classes.end());
}

// Builds the text piece by piece; `first` is set again for each section and decides whether a
// separator goes before an entry. Doubled braces in the format strings are fmt's way to write one
// literal brace.
std::string Coverage::Json(const std::vector<std::string>& buildList) const {
  std::string out = "{\n  \"scenes\": {\"loaded\": {";
  bool first = true;
  for (const auto& [scene, n] : scenes) {
    out += fmt::format("{}{}: {}", first ? "" : ", ", Quote(scene), n);
    first = false;
  }
  std::vector<std::string> never;
  for (const std::string& name : buildList)
    if (!scenes.count(name)) never.push_back(name);
  out += "}, \"not_loaded\": " + JsonList(never, Quote) + "},\n  \"levels\": {";
  first = true;
  // Both campaigns are written even when `levels` has no entry for one of them; all its levels
  // then land in `missing`.
  for (const char* campaign : {"prison", "second"}) {
    const auto it = levels.find(campaign);
    std::vector<int> played, missing;
    for (int i = 0; i < LevelsOf(campaign); ++i) {
      if (it != levels.end() && it->second.count(i)) played.push_back(i);
      else missing.push_back(i);
    }
    const auto number = [](int i) { return std::to_string(i); };
    out += fmt::format("{}\"{}\": {{\"played\": {}, \"of\": {}, \"not_played\": {}}}", first ? "" : ", ", campaign,
                       JsonList(played, number), LevelsOf(campaign), JsonList(missing, number));
    first = false;
  }
  out += "},\n  \"buttons\": {";
  first = true;
  for (const auto& [scene, paths] : offered) {
    const auto done = pressed.find(scene);
    // A named empty set lets `hit` be a reference in both cases, without copying the pressed
    // paths. It has to live as long as `hit` does.
    const std::set<std::string> none;
    const std::set<std::string>& hit = done == pressed.end() ? none : done->second;
    out +=
        fmt::format("{}\n    {}: {{\"offered\": {}, \"pressed\": {}, \"not_pressed\": {}}}", first ? "" : ",",
                    Quote(scene), JsonList(paths, Quote), JsonList(hit, Quote), JsonList(Missing(paths, hit), Quote));
    first = false;
  }
  out += "\n  },\n  \"methods\": {";
  first = true;
  for (const std::string& cls : ReportedClasses(*this)) {
    // Holds only the opening brace and the entries; the closing brace comes from the format string
    // below. A length above 1 means that an entry is already there and a comma is due.
    std::string called = "{";
    if (const auto it = calls.find(cls); it != calls.end())
      for (const auto& [method, n] : it->second)
        called += fmt::format("{}{}: {}", called.size() > 1 ? ", " : "", Quote(method), n);
    out += fmt::format("{}\n    {}: {{\"called\": {}}}, \"not_called\": {}}}", first ? "" : ",", Quote(cls), called,
                       JsonList(NotCalled(*this, cls), Quote));
    first = false;
  }
  return out + "\n  }\n}\n";
}

// Uses the same comparisons as Json, but cuts long lists through Join: 100 scenes, 40 levels, 6
// buttons per scene and 8 methods per class.
std::string Coverage::Summary(const std::vector<std::string>& buildList) const {
  std::vector<std::string> loaded, never;
  for (const auto& [scene, n] : scenes) loaded.push_back(fmt::format("{} ({})", scene, n));
  for (const std::string& name : buildList)
    if (!scenes.count(name)) never.push_back(name);
  std::string out =
      fmt::format("coverage:\n  scenes loaded: {} of {}: {}\n", scenes.size(), buildList.size(), Join(loaded, 100));
  if (!never.empty()) out += fmt::format("    never loaded: {}\n", Join(never, 100));
  for (const char* campaign : {"prison", "second"}) {
    const auto it = levels.find(campaign);
    std::vector<std::string> missing;
    for (int i = 0; i < LevelsOf(campaign); ++i)
      if (it == levels.end() || !it->second.count(i)) missing.push_back(std::to_string(i));
    out += fmt::format("  {} campaign: {} of {} levels played{}\n", campaign, LevelsOf(campaign) - missing.size(),
                       LevelsOf(campaign), missing.empty() ? "" : " (not played: " + Join(missing, 40) + ")");
  }
  // The total stands above the lines of the single scenes, so those lines wait in byScene until
  // the sums are known. The methods below do the same with byClass.
  std::size_t offeredCount = 0, pressedCount = 0;
  std::string byScene;
  for (const auto& [scene, paths] : offered) {
    const auto done = pressed.find(scene);
    const std::size_t hit = done == pressed.end() ? 0 : done->second.size();
    offeredCount += paths.size();
    pressedCount += hit;
    byScene +=
        fmt::format("    {}: {} of {}{}\n", scene, hit, paths.size(),
                    hit == paths.size()
                        ? std::string()
                        : "; not pressed: " +
                              Join(Missing(paths, done == pressed.end() ? std::set<std::string>() : done->second), 6));
  }
  out += fmt::format("  buttons: {} of {} offered pressed\n{}", pressedCount, offeredCount, byScene);
  std::size_t methods = 0, called = 0;
  std::string byClass;
  for (const std::string& cls : ReportedClasses(*this)) {
    const std::vector<std::string> missing = NotCalled(*this, cls);
    const std::size_t all = std::max(MethodNames(cls).size(), missing.size());
    const auto it = calls.find(cls);
    const std::size_t hit = it == calls.end() ? 0 : it->second.size();
    // Calls can carry names that the registry does not list. Taking the larger number keeps the
    // called count from passing the total: 3 listed methods and 4 called names read "4 of 4".
    methods += std::max(all, hit);
    called += hit;
    byClass += fmt::format("    {}: {} of {}{}\n", cls, hit, std::max(all, hit),
                           missing.empty() ? std::string() : "; never: " + Join(missing, 8));
  }
  out += fmt::format("  named methods: {} of {} called\n{}", called, methods, byClass);
  return out;
}

}  // namespace cb
