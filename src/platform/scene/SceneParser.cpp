#include "platform/scene/SceneParser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stop_token>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>

#include "platform/reflect/FieldTraits.h"
#include "platform/runtime/BlockPool.h"
#include "platform/scene/PlainYamlReader.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

namespace {

SourceMark MarkOf(const YAML::Mark& m) { return SourceMark{m.line + 1, m.column + 1}; }

// Builds the tree of one document from a parser's events, checking them as they
// come: anchors, aliases, duplicate keys, complex keys and nesting depth are refused.
// The values of the open collections wait on one stack and move into their
// collection, sized once, when it closes.
class TreeBuilder {
 public:
  TreeBuilder(const std::string& file, int maxDepth, std::size_t expectedValues = 0)
      : file_(file), maxDepth_(maxDepth) {
    values_.reserve(expectedValues);
    keys_.reserve(expectedValues);
  }

  [[noreturn]] void Fail(SourceMark mark, const std::string& message) const {
    throw SceneFileError(file_, mark, message);
  }
  void CheckAnchor(SourceMark mark, bool anchored) const {
    if (anchored) Fail(mark, "YAML anchors are not allowed in scene files (use templates to reuse objects)");
  }
  void Alias(SourceMark mark) const {
    Fail(mark, "YAML aliases are not allowed in scene files (use templates to reuse objects)");
  }

  void Null(SourceMark mark) {
    ExpectValue(mark);
    SceneValue& v = Push();
    v.mark = mark;
  }
  void Scalar(SourceMark mark, std::string text) {
    if (ExpectingKey()) {
      Key(mark, std::move(text));
      return;
    }
    SceneValue& v = Push();
    v.kind = SceneValue::Kind::Scalar;
    v.mark = mark;
    v.scalar = std::move(text);
  }
  void Open(SourceMark mark, bool isMap) {
    ExpectValue(mark);
    if (static_cast<int>(levels_.size()) >= maxDepth_)
      Fail(mark, fmt::format("nesting deeper than {} levels", maxDepth_));
    levels_.push_back(Level{isMap, mark, values_.size(), keys_.size(), true, {}});
  }
  void Close() {
    assert(!levels_.empty() && "the parser closes only what it opened");
    Level level = std::move(levels_.back());
    levels_.pop_back();
    SceneValue v;
    v.mark = level.mark;
    const auto first = values_.begin() + static_cast<std::ptrdiff_t>(level.firstValue);
    if (level.isMap) {
      v.kind = SceneValue::Kind::Map;
      const std::size_t n = values_.size() - level.firstValue;
      v.entries.reserve(n);
      v.keyMarks.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        auto& [key, keyMark] = keys_[level.firstKey + i];
        v.entries.emplace_back(std::move(key), std::move(first[static_cast<std::ptrdiff_t>(i)]));
        v.keyMarks.push_back(keyMark);
      }
      keys_.resize(level.firstKey);
    } else {
      v.kind = SceneValue::Kind::List;
      v.items.assign(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
    }
    assert(keys_.size() == level.firstKey && "a map's every key has its value");
    values_.erase(first, values_.end());
    Push() = std::move(v);
  }
  // The document's root; a null without a mark when the document is empty.
  SceneValue Take() { return values_.empty() ? SceneValue() : std::move(values_.back()); }

 private:
  struct Level {
    bool isMap;
    SourceMark mark;
    std::size_t firstValue;  // its values on values_
    std::size_t firstKey;    // a map's keys on keys_
    bool expectKey;
    std::set<std::string, std::less<>> keys;  // a large map's keys, for the duplicate check
  };
  static constexpr std::size_t kScanKeys = 16;  // up to this many keys, a linear scan is quicker

  bool ExpectingKey() const { return !levels_.empty() && levels_.back().isMap && levels_.back().expectKey; }
  // A value that is not a scalar: refused where a key is due.
  void ExpectValue(SourceMark mark) const {
    if (ExpectingKey()) Fail(mark, "a key must be text");
  }
  // A value goes where the innermost collection is; a map then waits for a key again.
  SceneValue& Push() {
    if (!levels_.empty() && levels_.back().isMap) levels_.back().expectKey = true;
    return values_.emplace_back();
  }
  void Key(SourceMark mark, std::string text) {
    Level& level = levels_.back();
    const std::size_t count = keys_.size() - level.firstKey;
    bool seen = false;
    if (count < kScanKeys) {
      for (std::size_t i = level.firstKey; i < keys_.size(); ++i) seen = seen || keys_[i].first == text;
    } else {
      if (level.keys.empty())
        for (std::size_t i = level.firstKey; i < keys_.size(); ++i) level.keys.insert(keys_[i].first);
      seen = !level.keys.insert(text).second;
    }
    if (seen) Fail(mark, fmt::format("duplicate key '{}'", text));
    keys_.emplace_back(std::move(text), mark);
    level.expectKey = false;
  }

  const std::string& file_;
  int maxDepth_;
  std::vector<Level> levels_;
  std::vector<SceneValue> values_;                        // finished values, innermost collection's last
  std::vector<std::pair<std::string, SourceMark>> keys_;  // the open maps' keys
};

// yaml-cpp's events into a TreeBuilder.
class YamlCppEvents final : public YAML::EventHandler {
 public:
  explicit YamlCppEvents(TreeBuilder& builder) : builder_(builder) {}

  void OnDocumentStart(const YAML::Mark& mark) override { documentStart_ = MarkOf(mark); }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    builder_.CheckAnchor(MarkOf(mark), anchor != YAML::NullAnchor);
    builder_.Null(MarkOf(mark));
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { builder_.Alias(MarkOf(mark)); }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string& value) override {
    builder_.CheckAnchor(MarkOf(mark), anchor != YAML::NullAnchor);
    builder_.Scalar(MarkOf(mark), value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    builder_.CheckAnchor(MarkOf(mark), anchor != YAML::NullAnchor);
    builder_.Open(MarkOf(mark), false);
  }
  void OnSequenceEnd() override { builder_.Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    builder_.CheckAnchor(MarkOf(mark), anchor != YAML::NullAnchor);
    builder_.Open(MarkOf(mark), true);
  }
  void OnMapEnd() override { builder_.Close(); }

  // Where the last document read starts (its first token).
  SourceMark DocumentStart() const { return documentStart_; }

 private:
  TreeBuilder& builder_;
  SourceMark documentStart_;
};

// The reference reading: yaml-cpp's parser, whose messages and marks the scene
// files' errors show.
SceneValue ReadWithYamlCpp(const std::string& text, const std::string& fileLabel, const SceneLimits& limits) {
  try {
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    TreeBuilder builder(fileLabel, limits.maxDepth);
    YamlCppEvents events(builder);
    parser.HandleNextDocument(events);
    SceneValue root = builder.Take();
    // A second document is checked as the first is, so that its own faults show first.
    TreeBuilder second(fileLabel, limits.maxDepth);
    YamlCppEvents secondEvents(second);
    if (parser.HandleNextDocument(secondEvents))
      throw SceneFileError(fileLabel, secondEvents.DocumentStart(),
                           "a scene file holds one YAML document; a second one starts here");
    return root;
  } catch (const YAML::Exception& e) {
    throw SceneFileError(fileLabel, MarkOf(e.mark), "YAML syntax: " + e.msg);
  }
}

// Whether every '?' of the text stands in a quoted scalar (`quoted`: their byte
// ranges, in order) or a comment. Elsewhere, inside a flow collection, yaml-cpp
// ends a plain scalar at it or refuses it where libyaml reads a key.
bool QuestionMarksQuoted(const std::string& text, const std::vector<std::pair<std::size_t, std::size_t>>& quoted) {
  auto range = quoted.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    while (range != quoted.end() && range->second <= i) ++range;
    if (range != quoted.end() && range->first <= i) {
      i = range->second - 1;
      continue;
    }
    if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n')) {
      i = std::min(text.find('\n', i), text.size());
      continue;
    }
    if (text[i] == '?') return false;
  }
  return true;
}

// The quick reading, with libyaml's event parser, for the text both parsers read
// alike: one document of plain block and flow collections and one-line scalars,
// without tags, anchors, tabs, carriage returns or byte order marks. Anything else,
// and every fault, is left to yaml-cpp (nullopt), so that a file reads the same and
// fails with the same message either way.
std::optional<SceneValue> ReadWithLibyaml(const std::string& text, const std::string& fileLabel,
                                          const SceneLimits& limits) {
  // One look over the text for what only yaml-cpp reads, and where each line starts.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  enum : unsigned char { kLineBreak = 1, kRefused = 2, kNonAscii = 4, kQuestion = 8 };
  static constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes['\n'] = kLineBreak;
    classes['\t'] = classes['\r'] = classes['\0'] = kRefused;
    classes['?'] = kQuestion;
    for (int c = 0x80; c < 0x100; ++c) classes[c] = kNonAscii;
    return classes;
  }();
  unsigned char seen = 0;
  std::vector<std::size_t> lineStarts{0};
  lineStarts.reserve(text.size() / 24 + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = kClasses[static_cast<unsigned char>(text[i])];
    seen |= c;
    if (c == kLineBreak) lineStarts.push_back(i + 1);
  }
  if (seen & kRefused) return std::nullopt;
  const bool ascii = !(seen & kNonAscii);
  const bool question = seen & kQuestion;
  // Directives and document markers start a line.
  for (std::size_t start : lineStarts) {
    const std::string_view line = std::string_view(text).substr(start, 3);
    if (line == "---" || line == "..." || line.starts_with('%')) return std::nullopt;
  }
  // Columns: yaml-cpp counts bytes, libyaml characters. libyaml also breaks lines at
  // U+0085, U+2028 and U+2029, which yaml-cpp reads as text.
  if (!ascii && (text.find("\xC2\x85") != std::string::npos || text.find("\xE2\x80\xA8") != std::string::npos ||
                 text.find("\xE2\x80\xA9") != std::string::npos))
    return std::nullopt;
  // The byte a mark stands at.
  auto offsetOf = [&](const yaml_mark_t& m) {
    if (m.line >= lineStarts.size()) return text.size();
    std::size_t at = lineStarts[m.line];
    if (ascii) return std::min(at + m.column, text.size());
    for (std::size_t chars = 0; chars < m.column && at < text.size(); ++chars) {
      ++at;  // past the character's first byte, then past the bytes that continue it
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
  };
  auto markAt = [&](std::size_t offset) {
    const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - 1;
    return SourceMark{static_cast<int>(line - lineStarts.begin()) + 1, static_cast<int>(offset - *line) + 1};
  };
  auto markOf = [&](const yaml_mark_t& m) {
    if (ascii) return SourceMark{static_cast<int>(m.line) + 1, static_cast<int>(m.column) + 1};
    return markAt(offsetOf(m));
  };
  // yaml-cpp places a value left out (`key:` alone) at the token after it: the next
  // text past blanks, line breaks and comments. nullopt at the end of the text.
  auto emptyMark = [&](const yaml_mark_t& m) -> std::optional<SourceMark> {
    std::size_t at = offsetOf(m);
    while (at < text.size()) {
      if (text[at] == ' ' || text[at] == '\n') ++at;
      else if (text[at] == '#') at = std::min(text.find('\n', at), text.size());
      else return markAt(at);
    }
    return std::nullopt;
  };

  struct Parser {
    yaml_parser_t parser;
    yaml_event_t event;
    bool hasEvent = false;
    Parser() { yaml_parser_initialize(&parser); }
    ~Parser() {
      if (hasEvent) yaml_event_delete(&event);
      yaml_parser_delete(&parser);
    }
    bool Next() {
      if (hasEvent) yaml_event_delete(&event);
      hasEvent = yaml_parser_parse(&parser, &event) != 0;
      return hasEvent;
    }
  } p;
  yaml_parser_set_input_string(&p.parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  TreeBuilder builder(fileLabel, limits.maxDepth, 64);
  int documents = 0;
  int flowDepth = 0;                                        // the flow collections open
  std::vector<std::pair<std::size_t, std::size_t>> quoted;  // where quoted scalars stand, when the text has a '?'
  try {
    while (true) {
      if (!p.Next()) return std::nullopt;
      const yaml_event_t& e = p.event;
      switch (e.type) {
        case YAML_STREAM_START_EVENT: break;
        case YAML_STREAM_END_EVENT:
          if (question && !QuestionMarksQuoted(text, quoted)) return std::nullopt;
          return builder.Take();
        case YAML_DOCUMENT_START_EVENT:
          if (++documents > 1 || !e.data.document_start.implicit) return std::nullopt;
          break;
        case YAML_DOCUMENT_END_EVENT: break;
        case YAML_ALIAS_EVENT: return std::nullopt;
        case YAML_SCALAR_EVENT: {
          const auto& s = e.data.scalar;
          if (s.anchor || s.tag || e.start_mark.line != e.end_mark.line) return std::nullopt;
          const std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
          if (s.style == YAML_PLAIN_SCALAR_STYLE) {
            if (value.empty()) {
              // In a flow collection yaml-cpp may read an entry without its ':' as a key left out.
              if (flowDepth > 0) return std::nullopt;
              const std::optional<SourceMark> at = emptyMark(e.start_mark);
              if (!at) return std::nullopt;
              builder.Null(*at);
              break;
            }
            if (value == "~" || value == "null" || value == "Null" || value == "NULL") {
              builder.Null(markOf(e.start_mark));
              break;
            }
          } else if (s.style != YAML_SINGLE_QUOTED_SCALAR_STYLE && s.style != YAML_DOUBLE_QUOTED_SCALAR_STYLE) {
            return std::nullopt;
          }
          if (question && s.style != YAML_PLAIN_SCALAR_STYLE)
            quoted.emplace_back(offsetOf(e.start_mark), offsetOf(e.end_mark));
          builder.Scalar(markOf(e.start_mark), std::string(value));
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
          if (e.data.sequence_start.anchor || e.data.sequence_start.tag) return std::nullopt;
          if (flowDepth > 0 || e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE) ++flowDepth;
          builder.Open(markOf(e.start_mark), false);
          break;
        case YAML_MAPPING_START_EVENT:
          if (e.data.mapping_start.anchor || e.data.mapping_start.tag) return std::nullopt;
          if (flowDepth > 0 || e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE) ++flowDepth;
          builder.Open(markOf(e.start_mark), true);
          break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
          if (flowDepth > 0) --flowDepth;  // nothing in a flow collection is a block one
          builder.Close();
          break;
        default: return std::nullopt;
      }
    }
  } catch (const SceneFileError&) {
    return std::nullopt;
  }
}

void CheckFileSize(std::size_t size, const std::string& fileLabel, const SceneLimits& limits) {
  if (size > limits.maxFileBytes)
    throw SceneFileError(fileLabel, {},
                         fmt::format("file is {} bytes, more than the limit of {}", size, limits.maxFileBytes));
}

}  // namespace

SceneValue ReadYamlDocument(const std::string& text, const std::string& fileLabel, const SceneLimits& limits,
                            SceneArena* arena) {
  CheckFileSize(text.size(), fileLabel, limits);
  if (std::optional<SceneValue> plain = ReadPlainYaml(text, limits.maxDepth, arena)) return std::move(*plain);
  return ReadYamlWithGeneralReaders(text, fileLabel, limits);
}

SceneValue ReadYamlWithGeneralReaders(const std::string& text, const std::string& fileLabel,
                                      const SceneLimits& limits) {
  CheckFileSize(text.size(), fileLabel, limits);
  if (std::optional<SceneValue> quick = ReadWithLibyaml(text, fileLabel, limits)) return std::move(*quick);
  return ReadWithYamlCpp(text, fileLabel, limits);
}

SceneValue ReadYamlFile(const std::filesystem::path& file, const std::string& fileLabel, const SceneLimits& limits,
                        SceneArena* arena) {
  // Plain system calls: a stream costs more to open than a small scene file to read.
  // Not blocking, so that a pipe in a file's place is refused instead of waited on.
  struct File {
    int fd;
    ~File() {
      if (fd >= 0) ::close(fd);
    }
  } in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) {
    std::error_code ec;
    throw SceneFileError(fileLabel, {}, std::filesystem::is_regular_file(file, ec) ? "cannot be read" : "no such file");
  }
  struct stat status {};
  if (::fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode)) throw SceneFileError(fileLabel, {}, "no such file");
  CheckFileSize(static_cast<std::size_t>(status.st_size), fileLabel, limits);
  // A file that has grown since is read to its end; its size is checked with the text.
  std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t length = 0;
  while (true) {
    if (length == text.size()) text.resize(text.size() * 2);
    const ssize_t got = ::read(in.fd, text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw SceneFileError(fileLabel, {}, "cannot be read");
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  text.resize(length);
  return ReadYamlDocument(text, fileLabel, limits, arena);
}

namespace {

// A template as its file writes it: instances read it again in their own place.
struct TemplateSource {
  const SceneValue* value;  // its entry in the file's `templates`
  const std::string* file;
};

// The keys of object entries, of instance entries and of an instance's changes to
// its objects. Such an entry is read in one pass over its keys.
enum EntryKey : std::uint8_t {
  kKeyName,
  kKeyTag,
  kKeyLayer,
  kKeyActive,
  kKeyPosition,
  kKeyRotation,
  kKeyRect,
  kKeyComponents,
  kKeyChildren,
  kKeyInstance,
  kKeyRemoveChildren,
  kKeyAddComponents,
  kKeyAddChildren,
  kEntryKeyCount
};
constexpr std::array<std::string_view, kEntryKeyCount> kEntryKeyNames = {
    "name",       "tag",      "layer",    "active",         "position",      "rotation",   "rect",
    "components", "children", "instance", "removeChildren", "addComponents", "addChildren"};

// An entry's value under each key; null where it writes none.
struct EntryKeys {
  std::array<const SceneValue*, kEntryKeyCount> values{};
  const SceneValue* operator[](EntryKey key) const { return values[key]; }
};

// One instance being read. Its template's objects are read once more under the
// instance's place, with the instance entry's overrides on top; the template's own
// paths (`$Template/...`) lead into this copy.
struct Frame {
  std::string templateName;
  const TemplateSource* source;
  const SceneValue* entry;               // the `instance:` entry
  EntryKeys keys;                        // the entry's
  const std::string* file;               // where the entry is written
  Frame* outer;                          // the instance whose template holds the entry; null outside instances
  int root = -1;                         // the copy's root object, once read
  const SceneValue* children = nullptr;  // the entry's `children`, when a map
  const SceneValue* remove = nullptr;    // the entry's `removeChildren`, when a list
  std::vector<int> childUses;            // per entry of `children`
  std::vector<bool> removed;             // per item of `removeChildren`
};

std::string JoinPath(std::string path, std::string_view name) {
  if (!path.empty()) path += '/';
  path += name;
  return path;
}

// The name an object entry gives its object, or "" when it gives none.
std::string_view EntryName(const SceneValue& v) {
  if (!v.IsMap()) return {};
  const SceneValue* name = v.Find("name");
  if (!name) name = v.Find("instance");  // an instance is named after its template by default
  return name && name->IsScalar() ? std::string_view(name->scalar) : std::string_view();
}

std::string_view ClassText(const SceneValue& component) {
  const SceneValue* cls = component.IsMap() ? component.Find("class") : nullptr;
  return cls && cls->IsScalar() ? std::string_view(cls->scalar) : std::string_view();
}

constexpr unsigned kSpreadThreads = 8;  // more gain little on the scene files we have

// Threads kept for the whole run to share out the reading of scene files: starting
// and ending threads for each reading cost more than much of the work they took.
// Several readings at once (`run -j N`) share them.
class SpreadPool {
 public:
  // Never destroyed: a process that forked after the helpers started may end by
  // exit(), and joining threads that the fork did not copy would never return.
  static SpreadPool& Instance() {
    static SpreadPool& pool = *new SpreadPool;
    return pool;
  }

  // Runs `run(work, i, worker)` for every i below `count`, this thread among those
  // that do; returns once every one is done. In a forked process the helpers are
  // gone and the mutex may have been copied locked: the caller does it all.
  void Run(std::size_t count, void (*run)(void* work, std::size_t i, unsigned worker), void* work) {
    Job job{run, work, count};
    const bool shared = count > 1 && ::getpid() == owner_;
    if (shared) Offer(job);
    job.Take(0);
    if (!shared) return;
    std::unique_lock lock(mutex_);
    std::erase(jobs_, &job);
    done_.wait(lock, [&] { return job.helpers == 0; });
  }

 private:
  struct Job {
    void (*run)(void*, std::size_t, unsigned);
    void* work;
    std::size_t count;
    std::atomic<std::size_t> next{0};
    int helpers = 0;  // the helpers at work on it, under the mutex
    void Take(unsigned worker) {
      for (std::size_t i = next++; i < count; i = next++) run(work, i, worker);
    }
  };

  // Helpers are started with the first job that has more than one item.
  void Offer(Job& job) {
    std::size_t wake = 0;
    {
      std::unique_lock lock(mutex_);
      if (!started_) Start(lock);
      jobs_.push_back(&job);
      wake = std::min(job.count - 1, helpers_.size());
    }
    for (std::size_t i = 0; i < wake; ++i) wake_.notify_one();
  }

  // Returns once every helper runs: a thread still starting may hold locks of the
  // C++ or sanitizer runtime, which a fork at that moment would copy held.
  void Start(std::unique_lock<std::mutex>& lock) {
    started_ = true;
    const unsigned threads = std::min(kSpreadThreads, std::thread::hardware_concurrency());
    for (unsigned worker = 1; worker < threads; ++worker) {
      try {
        helpers_.emplace_back([this, worker](std::stop_token stop) { Help(worker, stop); });
      } catch (const std::system_error&) {
        break;  // no thread to be had: fewer do the work
      }
    }
    ready_.wait(lock, [&] { return running_ == helpers_.size(); });
  }

  void Help(unsigned worker, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ++running_;
    ready_.notify_one();
    while (wake_.wait(lock, stop, [&] { return !jobs_.empty(); })) {
      Job* job = jobs_.front();
      ++job->helpers;
      lock.unlock();
      job->Take(worker);
      lock.lock();
      std::erase(jobs_, job);  // every item is taken
      if (--job->helpers == 0) done_.notify_all();
    }
  }

  const pid_t owner_ = ::getpid();  // the process the helpers belong to
  std::mutex mutex_;
  std::condition_variable_any wake_;  // a job waits for helpers
  std::condition_variable done_;      // a job's helpers are done with it
  std::vector<Job*> jobs_;            // jobs with items left, oldest first
  bool started_ = false;
  std::size_t running_ = 0;        // helpers that have started
  std::condition_variable ready_;  // a helper has started
  std::vector<std::jthread> helpers_;
};

// Runs `work(i, worker)` for every i below `count` on up to kSpreadThreads threads,
// this one among them; `worker` (below kSpreadThreads) tells the threads apart.
// `work` throws nothing.
template <class Work>
void RunSpread(std::size_t count, Work&& work) {
  using W = std::remove_reference_t<Work>;
  SpreadPool::Instance().Run(
      count, [](void* w, std::size_t i, unsigned worker) { (*static_cast<W*>(w))(i, worker); }, &work);
}

class SceneReader final : public FieldParseContext {
 public:
  SceneReader(const std::string& file, const SceneLimits& limits, SceneData& out) : limits_(limits), scene_(out) {
    files_.push_back(std::make_shared<const std::string>(file));
    file_ = files_.back().get();
  }

  // `baseDir` is where included files are looked up (empty: no includes allowed);
  // they must lie inside `sceneDir` once every link is followed.
  void Read(const SceneValue& root, const std::filesystem::path& baseDir, const std::filesystem::path& sceneDir) {
    if (!root.IsMap()) Fail(root, "a scene file is a map with 'assets', 'objects' and 'templates'");
    std::vector<std::pair<const SceneValue*, const std::string*>> parts{{&root, file_}};
    if (const SceneValue* include = root.Find("include")) {
      if (baseDir.empty()) Fail(*include, "this scene cannot include files");
      if (!include->IsList()) Fail(*include, "'include' must be a list of files");
      ReadIncludes(*include, baseDir, sceneDir);
      for (std::size_t i = 0; i < included_.size(); ++i) parts.emplace_back(&included_[i], files_[i + 1].get());
    }
    // An instance may come before its template, or stand in another file.
    for (const auto& [part, file] : parts) CollectTemplates(*part, file);
    for (const auto& [part, file] : parts) {
      file_ = file;
      ReadPart(*part, part == &root);
    }
    file_ = files_.front().get();
    ResolveClasses();
    ReadFields();
  }

  // The included files, read on a few threads; the fault shown is the one that
  // reading them in turn would meet first.
  void ReadIncludes(const SceneValue& include, const std::filesystem::path& baseDir,
                    const std::filesystem::path& sceneDir) {
    struct Included {
      const SceneValue* item;
      std::string name;
      std::string label;
      SceneValue value;
      std::string refusal;       // why the item is refused before its file is read
      std::exception_ptr fault;  // what reading the file threw
    };
    std::vector<Included> files;
    files.reserve(include.items.size());
    std::exception_ptr refused;  // an item that is no text, before any file after it is looked at
    try {
      for (const SceneValue& item : include.items)
        files.push_back({&item, Text(item, "an included file"), {}, {}, {}, {}});
    } catch (const SceneFileError&) {
      refused = std::current_exception();
    }
    // Each file is resolved where it is read (a resolver for each thread, which
    // follows a folder's links once for its files).
    std::vector<SceneFileResolver> resolvers(kSpreadThreads, SceneFileResolver(sceneDir));
    const std::filesystem::path sceneFolder = std::filesystem::path(*files_.front()).parent_path();
    RunSpread(files.size(), [&](std::size_t i, unsigned worker) {
      Included& f = files[i];
      try {
        const std::filesystem::path resolved = resolvers[worker].Resolve(baseDir, f.name);
        // Nothing of a file outside is read, so no message can show its content.
        if (resolved.empty()) {
          f.refusal = fmt::format(
              "included file '{}' must be a relative path that stays inside the scene directory {} (symbolic links "
              "included)",
              f.name, sceneDir.string());
          return;
        }
        // Named as the scene file is named: beside it, as written.
        f.label = (sceneFolder / f.name).string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(resolved, ec))
          f.refusal = fmt::format("included file '{}' does not exist ({})", f.name, f.label);
        else f.value = ReadYamlFile(resolved, f.label, limits_, BlockPool::kPooled ? &arenas_[worker] : nullptr);
      } catch (...) {
        f.fault = std::current_exception();
      }
    });
    for (Included& f : files) {
      if (!f.refusal.empty()) Fail(*f.item, f.refusal);
      if (f.fault) std::rethrow_exception(f.fault);
    }
    if (refused) std::rethrow_exception(refused);
    for (Included& f : files) {
      files_.push_back(std::make_shared<const std::string>(std::move(f.label)));
      included_.push_back(std::move(f.value));
    }
  }

  void ReadPart(const SceneValue& root, bool main) {
    if (!root.IsMap()) Fail(root, "a scene file is a map with 'assets', 'objects' and 'templates'");
    if (main) CheckKeys(root, {"assets", "objects", "templates", "include"});
    else CheckKeys(root, {"assets", "objects", "templates"});
    if (const SceneValue* assets = root.Find("assets")) ReadAssets(*assets);
    if (const SceneValue* objects = root.Find("objects")) ReadObjectList(*objects, false);
    if (const SceneValue* templates = root.Find("templates")) ReadObjectList(*templates, true);
  }

  // --- FieldParseContext -----------------------------------------------------
  ObjectLink ResolveObject(const SceneValue& v) override {
    if (v.IsNull()) return {};
    if (!v.IsScalar()) Fail(v, "expected an object path (\"/Root/Child\" or \"$Template/Child\") or null");
    const std::string& path = v.scalar;
    if (path.size() < 2 || (path[0] != '/' && path[0] != '$'))
      Fail(v, fmt::format("'{}' is not an object path: it starts with / for a scene object or $ for a template", path));
    const std::vector<int>* level = path[0] == '/' ? &scene_.roots : &scene_.templates;
    std::size_t start = 1;
    int found = -1;
    // Read as part of an instance, a path into the instance's template leads into
    // the instance's own copy, as it does for a copy the code makes of a template.
    if (path[0] == '$') {
      const std::size_t slash = path.find('/');
      const std::string_view top = std::string_view(path).substr(1, slash == std::string::npos ? slash : slash - 1);
      for (const Frame* f = chain_; f; f = f->outer)
        if (f->templateName == top) {
          found = f->root;
          level = &scene_.objects[found].children;
          start = top.size() + 2;
          break;
        }
    }
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      const std::string_view segment = std::string_view(path).substr(start, slash - start);
      if (segment.empty()) Fail(v, fmt::format("object path '{}' has an empty name in it", path));
      const int above = found;  // where the walk stands: its path is the path walked so far
      const Named named = FindNamed(*level, segment);
      const int matches = named.count;
      found = named.first;
      if (matches != 1) {
        const std::string where = above < 0 ? (path[0] == '/' ? "the scene root" : "the templates") : ObjectPath(above);
        if (matches == 0) Fail(v, fmt::format("no object named '{}' under {} (path '{}')", segment, where, path));
        Fail(v, fmt::format("{} objects named '{}' under {}: a path needs the name to be unique (path '{}')", matches,
                            segment, where, path));
      }
      level = &scene_.objects[found].children;
      start = slash + 1;
    }
    return ObjectLink{found};
  }

  bool ObjectHasComponent(ObjectLink object, const ClassInfo& cls) const override {
    for (const ComponentData& c : scene_.objects[object.index].components)
      if (c.cls && c.cls->IsA(cls)) return true;
    return false;
  }

  int MaterialIndex(const SceneValue& name) override {
    if (!name.IsScalar()) Fail(name, "expected a material name");
    for (std::size_t i = 0; i < scene_.materials.size(); ++i)
      if (scene_.materials[i].name == name.scalar) return static_cast<int>(i);
    Fail(name, fmt::format("no material named '{}' under assets.materials", name.scalar));
  }

  void CheckAsset(const SceneValue& name, AssetKind kind) override {
    const auto& list = kind == AssetKind::Clip ? scene_.clips : scene_.avatars;
    const char* section = kind == AssetKind::Clip ? "clips" : "avatars";
    if (!name.IsScalar()) Fail(name, fmt::format("expected a name from assets.{}", section));
    for (const auto& n : list)
      if (n == name.scalar) return;
    Fail(name, fmt::format("no asset named '{}' under assets.{}", name.scalar, section));
  }

  // The registry looks a name up one class at a time; a scene names few classes many times.
  const ClassInfo* FindClass(std::string_view name) const override {
    if (auto it = classes_.find(name); it != classes_.end()) return it->second;
    const ClassInfo* info = ClassRegistry::Global().Find(name);
    if (info) classes_.emplace(info->name, info);  // a name not found ends the reading
    return info;
  }

  void Raise(const SceneValue& at, const std::string& message) override {
    const std::string context = ContextText();
    throw SceneFileError(*file_, at.mark, context.empty() ? message : context + ": " + message);
  }

 private:
  enum class Context { Text, ObjectName, ObjectPath, Component, Field };
  // Field values for one component, as one place in a file writes them: its entry,
  // then the changes instances make to it, each read where it is written.
  struct FieldLayer {
    const SceneValue* value;
    const std::string* file;
    const Frame* chain;  // the instances the value is read in, innermost first
  };
  // The objects of one name on a level: the first, and how many.
  struct Named {
    int first = -1;
    int count = 0;
  };
  using NameIndex = std::unordered_map<std::string_view, Named>;
  struct PendingComponent {
    int object;
    std::size_t index;
    FieldLayer entry;                 // holds the class
    std::vector<FieldLayer> changes;  // by instances, in the order they apply
  };
  // An object entry waiting to be read; without a value, the end of an instance.
  struct Work {
    const SceneValue* value;
    int parent;
    int depth;
    const std::string* file;
    Frame* frame;  // the innermost instance whose template holds the value
    bool inTemplate;
  };
  // Changes to one object made by an instance: the instance entry for the copy's
  // root, an entry of its `children` for the objects under it.
  struct Override {
    EntryKeys keys;
    Frame* frame;
  };

  void CheckKeys(const SceneValue& map, std::initializer_list<std::string_view> allowed) {
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      bool ok = false;
      for (auto a : allowed) ok = ok || map.entries[i].first == a;
      if (!ok) FailUnknownKey(map, i, allowed);
    }
  }

  // CheckKeys for an object, instance or child-change entry; the same pass finds the value of each key.
  EntryKeys ReadKeys(const SceneValue& map, std::initializer_list<EntryKey> allowed) {
    EntryKeys keys;
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      const std::string& key = map.entries[i].first;  // no structured binding: clang 14 cannot capture one
      const auto known =
          std::find_if(allowed.begin(), allowed.end(), [&](EntryKey a) { return key == kEntryKeyNames[a]; });
      if (known == allowed.end()) {
        std::vector<std::string_view> names;
        for (EntryKey a : allowed) names.push_back(kEntryKeyNames[a]);
        FailUnknownKey(map, i, names);
      }
      if (!keys.values[*known]) keys.values[*known] = &map.entries[i].second;  // the first, as Find gives
    }
    return keys;
  }

  template <class Names>
  [[noreturn]] void FailUnknownKey(const SceneValue& map, std::size_t i, const Names& allowed) {
    std::string list;
    for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    Fail(KeyAt(map, i), fmt::format("unknown key '{}' (expected one of: {})", map.entries[i].first, list));
  }

  std::shared_ptr<const std::string> Shared(const std::string* file) {
    if (lastShared_ && lastShared_.get() == file) return lastShared_;
    for (const auto& f : files_)
      if (f.get() == file) return lastShared_ = f;
    assert(false && "every file read is in files_");
    return nullptr;
  }

  static SceneValue KeyAt(const SceneValue& map, std::size_t i) {
    SceneValue at;
    at.mark = map.keyMarks[i];
    return at;
  }

  const std::string& Text(const SceneValue& v, const char* what) {
    if (!v.IsScalar()) Fail(v, fmt::format("{} must be text", what));
    return v.scalar;
  }

  std::vector<std::string> Names(const SceneValue& v, const char* what) {
    std::vector<std::string> out;
    if (v.IsNull()) return out;
    if (!v.IsList()) Fail(v, fmt::format("{} must be a list of names", what));
    for (const auto& item : v.items) {
      std::string name = Text(item, what);
      for (const auto& n : out)
        if (n == name) Fail(item, fmt::format("'{}' is listed twice in {}", name, what));
      out.push_back(std::move(name));
    }
    return out;
  }

  void ReadAssets(const SceneValue& assets) {
    SetText("assets");
    if (!assets.IsMap()) Fail(assets, "expected a map with 'clips', 'avatars' and 'materials'");
    CheckKeys(assets, {"clips", "avatars", "materials"});
    auto merge = [&](std::vector<std::string>& into, const SceneValue& list, const char* what) {
      for (std::string& name : Names(list, what)) {
        for (const auto& n : into)
          if (n == name) Fail(list, fmt::format("'{}' is listed twice in {}", name, what));
        into.push_back(std::move(name));
      }
    };
    if (const SceneValue* clips = assets.Find("clips")) merge(scene_.clips, *clips, "assets.clips");
    if (const SceneValue* avatars = assets.Find("avatars")) merge(scene_.avatars, *avatars, "assets.avatars");
    if (const SceneValue* materials = assets.Find("materials")) {
      if (!materials->IsList()) Fail(*materials, "assets.materials must be a list");
      for (const auto& m : materials->items) scene_.materials.push_back(ReadMaterial(m));
    }
    SetText({});
  }

  // A value read as a field of type T reads it: the same checks and messages.
  template <class T>
  T Number(const SceneValue& v) {
    if constexpr (std::is_same_v<T, glm::quat>) {
      return field_detail::QuatFromEulerDegrees(Number<glm::vec3>(v));
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4>) {
      // Without the FieldValue list between: positions are read for nearly every object.
      std::array<double, T::length()> numbers;
      field_detail::ParseNumbersInto(v, *this, numbers);
      T out;
      for (int i = 0; i < T::length(); ++i) out[i] = static_cast<float>(numbers[i]);
      return out;
    } else {
      FieldValue parsed = FieldTraits<T>::Parse(v, *this);
      T out{};
      struct NoLinks final : LinkTable {
        GameObject* Object(ObjectLink) const override { return nullptr; }
        MaterialRef Material(int) const override { return {}; }
      } none;
      FieldTraits<T>::Assign(out, parsed, none);
      return out;
    }
  }

  Material ReadMaterial(const SceneValue& v) {
    if (!v.IsMap()) Fail(v, "a material is a map with at least a 'name'");
    CheckKeys(v,
              {"name", "colors", "floats", "ints", "keywords", "renderQueue", "tags", "textureOffset", "mainTexture"});
    Material m;
    const SceneValue* name = v.Find("name");
    if (!name) Fail(v, "a material needs a 'name'");
    m.name = Text(*name, "a material name");
    for (const auto& other : scene_.materials)
      if (other.name == m.name) Fail(*name, fmt::format("two materials named '{}'", m.name));
    SetText("material '" + m.name + "'");
    auto eachEntry = [&](const char* key, auto&& f) {
      const SceneValue* map = v.Find(key);
      if (!map || map->IsNull()) return;
      if (!map->IsMap()) Fail(*map, fmt::format("'{}' must be a map of property names to values", key));
      for (const auto& [prop, value] : map->entries) f(prop, value);
    };
    eachEntry("colors", [&](const std::string& p, const SceneValue& value) { m.colors[p] = Number<glm::vec4>(value); });
    eachEntry("floats", [&](const std::string& p, const SceneValue& value) { m.floats[p] = Number<float>(value); });
    eachEntry("ints", [&](const std::string& p, const SceneValue& value) { m.ints[p] = Number<int>(value); });
    eachEntry("tags",
              [&](const std::string& p, const SceneValue& value) { m.overrideTags[p] = Text(value, "a tag value"); });
    if (const SceneValue* k = v.Find("keywords"))
      for (auto& word : Names(*k, "keywords")) m.keywords.insert(word);
    if (const SceneValue* q = v.Find("renderQueue")) m.renderQueue = Number<int>(*q);
    if (const SceneValue* o = v.Find("textureOffset")) m.textureOffset = Number<glm::vec2>(*o);
    if (const SceneValue* t = v.Find("mainTexture")) m.mainTexture = Text(*t, "mainTexture");
    SetText({});
    return m;
  }

  void CollectTemplates(const SceneValue& part, const std::string* file) {
    const SceneValue* list = part.IsMap() ? part.Find("templates") : nullptr;
    if (!list || !list->IsList()) return;  // reported when the part is read
    for (const SceneValue& entry : list->items) {
      const std::string_view name = EntryName(entry);
      if (!name.empty()) templateSources_.emplace(name, TemplateSource{&entry, file});  // a second is refused later
    }
  }

  void ReadObjectList(const SceneValue& list, bool templates) {
    if (list.IsNull()) return;
    if (!list.IsList())
      Fail(list, templates ? "'templates' must be a list of objects" : "'objects' must be a list of objects");
    const std::string* listFile = file_;
    // Iterative, so that the object depth limit is the only bound.
    std::vector<Work> stack;
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it)
      stack.push_back({&*it, -1, 1, file_, nullptr, templates});
    while (!stack.empty()) {
      const Work w = stack.back();
      stack.pop_back();
      if (w.value) ReadObject(w, stack);
      else CheckOverridesUsed(*w.frame);
    }
    file_ = listFile;
  }

  // Reads one object entry (an instance entry stands for its template's root object,
  // changed by the entry) and queues its children.
  void ReadObject(const Work& w, std::vector<Work>& stack) {
    SetText({});
    file_ = w.file;
    if (w.depth > limits_.maxObjectDepth)
      Fail(*w.value, fmt::format("objects nested deeper than {} levels", limits_.maxObjectDepth));
    if (scene_.objects.size() >= limits_.maxObjects)
      Fail(*w.value, fmt::format("more than {} objects in the scene, instances included", limits_.maxObjects));
    if (w.parent < 0) declaring_ = w.inTemplate ? EntryName(*w.value) : std::string_view();
    const SceneValue* v = w.value;
    if (w.inTemplate && w.parent < 0 && v->IsMap() && v->Find("instance") && !v->Find("name"))
      Fail(*v, "an instance among the templates needs a 'name' of its own");
    Frame* frame = w.frame;
    while (v->IsMap() && v->Find("instance")) {
      frame = OpenInstance(*v, frame);
      v = frame->source->value;
      file_ = frame->source->file;
    }
    const std::string* file = file_;  // where the object's own entry is written
    if (!v->IsMap()) Fail(*v, "an object is a map with at least a 'name'");
    const EntryKeys keys = ReadKeys(*v, {kKeyName, kKeyTag, kKeyLayer, kKeyActive, kKeyPosition, kKeyRotation, kKeyRect,
                                         kKeyComponents, kKeyChildren});
    ObjectData o;
    o.source = {Shared(w.file), w.value->mark};
    o.parent = w.parent;
    o.inTemplate = w.inTemplate;
    const SceneValue* name = keys[kKeyName];
    if (!name) Fail(*v, "an object needs a 'name'");

    // The instances whose copy starts here, innermost first: their entries change
    // the object first, and may rename it.
    std::vector<Override>& overrides = overrides_;
    overrides.clear();
    for (Frame* f = frame; f && f->root < 0; f = f->outer) overrides.push_back({f->keys, f});
    const std::size_t opened = overrides.size();
    for (const Override& over : overrides)
      if (const SceneValue* rename = over.keys[kKeyName]) {
        name = rename;
        file_ = over.frame->file;
      }
    o.name = Text(*name, "an object name");
    if (o.name.empty() || o.name.find('/') != std::string::npos || o.name.front() == '$')
      Fail(*name, fmt::format("object name '{}' must be non-empty, without '/', and not start with '$'", o.name));
    if (w.inTemplate && w.parent < 0)
      for (int t : scene_.templates)
        if (scene_.objects[t].name == o.name) Fail(*name, fmt::format("two templates named '{}'", o.name));
    // Then the instances around it change it through their `children`, by path.
    for (Frame* f = opened ? overrides.back().frame->outer : frame; f; f = f->outer)
      if (f->children)
        if (const auto change = ChildOverride(*f, JoinPath(PathFrom(f->root, w.parent), o.name)))
          overrides.push_back({*change, f});

    SetContext(Context::ObjectName, &o.name);
    file_ = file;
    ReadPlacement(keys, o);
    for (const Override& over : overrides) {
      file_ = over.frame->file;
      ReadPlacement(over.keys, o);
    }

    const int index = static_cast<int>(scene_.objects.size());
    std::vector<std::size_t>& slots = slots_;  // the pending entry of each of the object's components
    slots.clear();
    auto addComponents = [&](const SceneValue* list, const char* key, const std::string* listFile, const Frame* chain) {
      if (!list || list->IsNull()) return;
      file_ = listFile;
      if (!list->IsList()) Fail(*list, fmt::format("'{}' must be a list", key));
      o.components.reserve(o.components.size() + list->items.size());
      for (const SceneValue& c : list->items) {
        if (pending_.size() >= limits_.maxComponents)
          Fail(c, fmt::format("more than {} components in the scene, instances included", limits_.maxComponents));
        slots.push_back(pending_.size());
        pending_.push_back({index, o.components.size(), {&c, listFile, chain}, {}});
        o.components.emplace_back().source = {Shared(listFile), c.mark};
      }
    };
    addComponents(keys[kKeyComponents], "components", file, frame);
    for (const Override& over : overrides) {
      file_ = over.frame->file;
      if (const SceneValue* changes = over.keys[kKeyComponents]) ChangeComponents(*changes, slots, over);
      addComponents(over.keys[kKeyAddComponents], "addComponents", over.frame->file, over.frame->outer);
    }

    for (std::size_t i = 0; i < opened; ++i) overrides[i].frame->root = index;
    scene_.objects.push_back(std::move(o));
    if (w.parent >= 0) scene_.objects[w.parent].children.push_back(index);
    else (w.inTemplate ? scene_.templates : scene_.roots).push_back(index);
    SetText({});
    QueueChildren(w, keys[kKeyChildren], file, frame, index, std::span(overrides).first(opened), overrides, stack);
  }

  // The children of object `index`: its entry's (less those an instance removes), then
  // those the instances add, then for each instance whose copy starts here, its end.
  void QueueChildren(const Work& w, const SceneValue* list, const std::string* file, Frame* frame, int index,
                     std::span<const Override> opened, const std::vector<Override>& overrides,
                     std::vector<Work>& stack) {
    std::vector<Work>& children = children_;
    children.clear();
    if (list && !list->IsNull()) {
      file_ = file;
      if (!list->IsList()) Fail(*list, "'children' must be a list of objects");
      for (const SceneValue& c : list->items)
        if (!Removed(c, index, frame)) children.push_back({&c, index, w.depth + 1, file, frame, w.inTemplate});
    }
    for (const Override& over : overrides)
      if (const SceneValue* list = over.keys[kKeyAddChildren]; list && !list->IsNull()) {
        file_ = over.frame->file;
        if (!list->IsList()) Fail(*list, "'addChildren' must be a list of objects");
        for (const SceneValue& c : list->items)
          children.push_back({&c, index, w.depth + 1, over.frame->file, over.frame->outer, w.inTemplate});
      }
    scene_.objects[index].children.reserve(children.size());  // each entry is read into one child
    // An instance's overrides are checked once all of its copy is read.
    for (const Override& over : opened) stack.push_back({nullptr, index, w.depth, file, over.frame, w.inTemplate});
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }

  void ReadPlacement(const EntryKeys& keys, ObjectData& o) {
    if (const SceneValue* tag = keys[kKeyTag]) o.tag = Text(*tag, "a tag");
    if (const SceneValue* layer = keys[kKeyLayer]) o.layer = Number<int>(*layer);
    if (const SceneValue* active = keys[kKeyActive]) o.active = Number<bool>(*active);
    if (const SceneValue* position = keys[kKeyPosition]) o.position = Number<glm::vec3>(*position);
    if (const SceneValue* rotation = keys[kKeyRotation]) o.rotation = Number<glm::quat>(*rotation);
    if (const SceneValue* rect = keys[kKeyRect]) {
      const glm::vec4 r = Number<glm::vec4>(*rect);
      if (!(r.z > 0 && r.w > 0))
        Fail(*rect, "a rect is [x, y, width, height] in screen pixels, with a width and height above 0");
      o.rect = r;
    }
  }

  Frame* OpenInstance(const SceneValue& entry, Frame* outer) {
    const EntryKeys keys =
        ReadKeys(entry, {kKeyInstance, kKeyName, kKeyTag, kKeyLayer, kKeyActive, kKeyPosition, kKeyRotation, kKeyRect,
                         kKeyComponents, kKeyChildren, kKeyRemoveChildren, kKeyAddComponents, kKeyAddChildren});
    const SceneValue& which = *keys[kKeyInstance];
    const std::string name = Text(which, "a template name");
    auto source = templateSources_.find(name);
    if (source == templateSources_.end())
      Fail(which, fmt::format("no template named '{}' in this scene or the files it includes", name));
    bool cycle = name == declaring_;
    for (const Frame* f = outer; f && !cycle; f = f->outer) cycle = f->templateName == name;
    if (cycle) {
      std::string chain = name;
      for (const Frame* f = outer; f; f = f->outer) chain = f->templateName + " > " + chain;
      Fail(which, fmt::format("template '{}' would contain itself ({})", name,
                              declaring_.empty() ? chain : declaring_ + " > " + chain));
    }
    Frame frame{name, &source->second, &entry, keys, file_, outer, -1, nullptr, nullptr, {}, {}};
    if (const SceneValue* children = keys[kKeyChildren]; children && !children->IsNull()) {
      if (!children->IsMap())
        Fail(*children, "an instance's 'children' is a map from a child's path (\"Bar Holder/Fill\") to its changes");
      frame.children = children;
      frame.childUses.resize(children->entries.size());
    }
    if (const SceneValue* remove = keys[kKeyRemoveChildren]; remove && !remove->IsNull()) {
      if (!remove->IsList()) Fail(*remove, "'removeChildren' must be a list of child paths");
      for (const SceneValue& path : remove->items) Text(path, "a child path");
      frame.remove = remove;
      frame.removed.resize(remove->items.size());
    }
    frames_.push_back(std::move(frame));
    return &frames_.back();
  }

  // The changes instance `f` makes to its object at `path`, if any.
  std::optional<EntryKeys> ChildOverride(Frame& f, const std::string& path) {
    const SceneValue* children = f.children;
    if (!children) return std::nullopt;
    for (std::size_t i = 0; i < children->entries.size(); ++i) {
      if (children->entries[i].first != path) continue;
      file_ = f.file;
      if (f.childUses[i]++)
        Fail(KeyAt(*children, i),
             fmt::format("more than one object at '{}' in template {}: the names on a path must be "
                         "unique",
                         path, f.templateName));
      const SceneValue& change = children->entries[i].second;
      if (!change.IsMap()) Fail(change, "the changes to a child are a map like an object's, without 'name'");
      return ReadKeys(change, {kKeyTag, kKeyLayer, kKeyActive, kKeyPosition, kKeyRotation, kKeyRect, kKeyComponents,
                               kKeyAddComponents, kKeyAddChildren});
    }
    return std::nullopt;
  }

  // Whether an instance leaves out child entry `c` of object `parent`.
  bool Removed(const SceneValue& c, int parent, Frame* frame) {
    if (!frame) return false;
    const std::string_view name = EntryName(c);
    if (name.empty()) return false;  // reported when the entry is read
    for (Frame* f = frame; f; f = f->outer) {
      const SceneValue* remove = f->remove;
      if (!remove) continue;
      const std::string path = JoinPath(PathFrom(f->root, parent), name);
      for (std::size_t i = 0; i < remove->items.size(); ++i)
        if (remove->items[i].scalar == path) {
          f->removed[i] = true;
          return true;
        }
    }
    return false;
  }

  void CheckOverridesUsed(const Frame& f) {
    file_ = f.file;
    SetText({});
    if (const SceneValue* children = f.keys[kKeyChildren])
      for (std::size_t i = 0; i < f.childUses.size(); ++i)
        if (!f.childUses[i])
          Fail(KeyAt(*children, i), fmt::format("no object at '{}' in template {} (a path leads from the instance "
                                                "down by the template's names, like \"Bar Holder/Fill\")",
                                                children->entries[i].first, f.templateName));
    if (const SceneValue* remove = f.keys[kKeyRemoveChildren])
      for (std::size_t i = 0; i < f.removed.size(); ++i)
        if (!f.removed[i])
          Fail(remove->items[i],
               fmt::format("no object at '{}' in template {} to remove", remove->items[i].scalar, f.templateName));
  }

  // Field changes by class: `Class`, or `Class#2` for the second of that class.
  void ChangeComponents(const SceneValue& changes, const std::vector<std::size_t>& slots, const Override& over) {
    if (changes.IsNull()) return;
    if (!changes.IsMap())
      Fail(changes,
           "an instance's 'components' is a map from a component class (Class#2 for the second of a class) "
           "to the fields it changes");
    for (std::size_t i = 0; i < changes.entries.size(); ++i) {
      const auto& [key, fields] = changes.entries[i];
      const SceneValue at = KeyAt(changes, i);
      std::string_view cls = key;
      std::size_t nth = 0;
      if (const std::size_t hash = key.rfind('#'); hash != std::string::npos) {
        cls = cls.substr(0, hash);
        const char* end = key.data() + key.size();
        const auto [stop, error] = std::from_chars(key.data() + hash + 1, end, nth);
        if (error != std::errc() || stop != end || nth == 0)
          Fail(at, fmt::format("'{}': the number after '#' counts the components of that class from 1", key));
      }
      std::vector<std::size_t> matches;
      for (std::size_t slot : slots)
        if (ClassText(*pending_[slot].entry.value) == cls) matches.push_back(slot);
      if (matches.empty()) {
        std::string all;
        for (std::size_t slot : slots)
          all += (all.empty() ? "" : ", ") + std::string(ClassText(*pending_[slot].entry.value));
        Fail(at, fmt::format("no {} component to change (components: {})", cls, all.empty() ? "none" : all));
      }
      if (nth == 0 && matches.size() > 1)
        Fail(at, fmt::format("{} {} components: name the one to change, {}#1 to {}#{}", matches.size(), cls, cls, cls,
                             matches.size()));
      if (nth > matches.size()) Fail(at, fmt::format("only {} {} component(s) to change", matches.size(), cls));
      if (!fields.IsMap() && !fields.IsNull())
        Fail(fields, "the changes to a component are a map of its fields to their values");
      pending_[matches[nth ? nth - 1 : 0]].changes.push_back({&fields, over.frame->file, over.frame->outer});
    }
  }

  // The path from object `root` down to `object` ("" when they are one).
  std::string PathFrom(int root, int object) const {
    std::string path;
    for (int i = object; i != root; i = scene_.objects[i].parent) {
      assert(i >= 0 && "an instance's objects lie under its root");
      path = path.empty() ? scene_.objects[i].name : scene_.objects[i].name + "/" + path;
    }
    return path;
  }

  std::string ObjectPath(int index) const {
    std::string path;
    const ObjectData* o = &scene_.objects[index];
    while (true) {
      path = o->name + (path.empty() ? "" : "/" + path);
      if (o->parent < 0) break;
      o = &scene_.objects[o->parent];
    }
    return (o->inTemplate ? "$" : "/") + path;
  }

  void SetContext(Context kind, const std::string* name = nullptr, int object = -1, const ClassInfo* cls = nullptr,
                  const FieldInfo* field = nullptr) {
    contextKind_ = kind;
    contextName_ = name;
    contextObject_ = object;
    contextClass_ = cls;
    contextField_ = field;
  }

  void SetText(std::string text) {
    context_ = std::move(text);
    contextKind_ = Context::Text;
  }

  std::string ContextText() const {
    switch (contextKind_) {
      case Context::Text: return context_;
      case Context::ObjectName: return fmt::format("object '{}'", *contextName_);
      case Context::ObjectPath: return "object " + ObjectPath(contextObject_);
      case Context::Component:
      case Context::Field: break;
    }
    std::string where = fmt::format("object {}, component {}", ObjectPath(contextObject_), contextClass_->name);
    if (chain_) {
      const SourceMark at = chain_->entry->mark;
      where = fmt::format("{} (instance of {} at {}:{}:{})", where, chain_->templateName, *chain_->file, at.line,
                          at.column);
    }
    if (contextKind_ == Context::Field)
      where = fmt::format("{}, field '{}' ({})", where, *contextName_, contextField_->ops->TypeName());
    return where;
  }

  void ResolveClasses() {
    for (const PendingComponent& p : pending_) {
      file_ = p.entry.file;
      SetContext(Context::ObjectPath, nullptr, p.object);
      const SceneValue& v = *p.entry.value;
      if (!v.IsMap()) Fail(v, "a component is a map with a 'class' and its fields");
      const SceneValue* cls = v.Find("class");
      if (!cls) Fail(v, "a component needs a 'class'");
      const std::string& name = Text(*cls, "a class name");
      const ClassInfo* info = FindClass(name);
      if (!info) Fail(*cls, fmt::format("unknown component class '{}'", name));
      if (!info->create) Fail(*cls, fmt::format("component class '{}' cannot be placed in a scene", name));
      scene_.objects[p.object].components[p.index].cls = info;
    }
    SetText({});
  }

  void ReadFields() {
    IndexNames(scene_.roots, rootNames_);
    IndexNames(scene_.templates, templateNames_);
    for (const PendingComponent& p : pending_) {
      ComponentData& data = scene_.objects[p.object].components[p.index];
      ReadFieldLayer(p.entry, data, p.object, true, p.changes);
      for (std::size_t i = 0; i < p.changes.size(); ++i)
        ReadFieldLayer(p.changes[i], data, p.object, false, std::span(p.changes).subspan(i + 1));
    }
    chain_ = nullptr;
    SetText({});
  }

  // The objects named `name` on `level`: the scene roots, the templates or an object's children.
  Named FindNamed(const std::vector<int>& level, std::string_view name) const {
    const NameIndex* index = &level == &scene_.roots       ? &rootNames_
                             : &level == &scene_.templates ? &templateNames_
                                                           : nullptr;
    if (index) {
      const auto it = index->find(name);
      return it == index->end() ? Named() : it->second;
    }
    Named named;
    for (int i : level)
      if (scene_.objects[i].name == name && named.count++ == 0) named.first = i;
    return named;
  }

  // Most paths start among the scene roots or the templates, many of each: they are
  // looked up by name in a table, made once every object is read.
  void IndexNames(const std::vector<int>& level, NameIndex& index) const {
    index.clear();
    for (int i : level) {
      Named& named = index[scene_.objects[i].name];
      if (named.count++ == 0) named.first = i;
    }
  }

  // Reads the fields one layer sets and no later layer changes again: inside an
  // instance, a template's value that the instance replaces is not read.
  void ReadFieldLayer(const FieldLayer& layer, ComponentData& data, int object, bool first,
                      std::span<const FieldLayer> later) {
    file_ = layer.file;
    chain_ = layer.chain;
    const SceneValue& v = *layer.value;
    // Many components set no field at all: their list stays without a block.
    if (const std::size_t n = v.entries.size() - (first ? 1 : 0)) data.fields.reserve(data.fields.size() + n);
    for (std::size_t i = 0; i < v.entries.size(); ++i) {
      const std::string& key = v.entries[i].first;  // not a structured binding: the lambda below captures it
      const SceneValue& value = v.entries[i].second;
      if (key == "class" && first) continue;
      if (std::any_of(later.begin(), later.end(), [&](const FieldLayer& l) { return l.value->Find(key); })) continue;
      SetContext(Context::Component, nullptr, object, data.cls);
      if (key == "enabled") {
        data.enabled = Number<bool>(value);
        continue;
      }
      const FieldInfo* field = data.cls->FindField(key);
      if (!field) {
        std::string known;
        for (const auto& f : data.cls->fields) known += (known.empty() ? "" : ", ") + f.name;
        Fail(KeyAt(v, i),
             fmt::format("unknown field '{}' (fields of {}: {})", key, data.cls->name, known.empty() ? "none" : known));
      }
      SetContext(Context::Field, &key, object, data.cls, field);
      data.fields.emplace_back(field, field->ops->Parse(value, *this));
    }
  }

  // The scene file and every included one; objects and components keep theirs for
  // the reports made while the scene plays.
  std::vector<std::shared_ptr<const std::string>> files_;
  std::shared_ptr<const std::string> lastShared_;  // the one Shared gave last
  // Where each thread keeps the trees of the included files it reads (the sanitizer
  // builds take the heap, as the block pool does, so that each block is seen alone).
  std::array<SceneArena, kSpreadThreads> arenas_;
  std::deque<SceneValue> included_;  // after the arenas: goes first
  const std::string* file_;          // the file being read, for errors
  const SceneLimits& limits_;
  SceneData& scene_;
  std::vector<PendingComponent> pending_;
  // What messages name before their text: `context_` itself, or what it would be,
  // composed only when a message is made.
  Context contextKind_ = Context::Text;
  const std::string* contextName_ = nullptr;  // an object's name, or a field's
  int contextObject_ = -1;
  const ClassInfo* contextClass_ = nullptr;
  const FieldInfo* contextField_ = nullptr;
  std::string context_;
  std::map<std::string, TemplateSource, std::less<>> templateSources_;
  mutable std::unordered_map<std::string_view, const ClassInfo*> classes_;  // the classes found, by their own names
  std::deque<Frame> frames_;  // every instance read, for the paths inside it
  // ReadObject's lists, kept from one object to the next to spare allocations.
  std::vector<Override> overrides_;
  std::vector<std::size_t> slots_;
  std::vector<Work> children_;
  const Frame* chain_ = nullptr;  // the instances the field values being read belong to
  NameIndex rootNames_, templateNames_;
  std::string declaring_;  // the template being read, if any: it cannot contain itself
};

}  // namespace

SceneData ParseScene(const std::string& text, const std::string& sceneName, const std::string& fileLabel,
                     const SceneLimits& limits) {
  SceneValue root = ReadYamlDocument(text, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  SceneReader(fileLabel, limits, scene).Read(root, {}, {});
  return scene;
}

SceneData ParseSceneFile(const std::filesystem::path& file, const std::string& sceneName, const std::string& fileLabel,
                         const SceneLimits& limits, const std::filesystem::path& sceneDirectory) {
  SceneValue root = ReadYamlFile(file, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  const std::filesystem::path base = file.parent_path();
  SceneReader(fileLabel, limits, scene).Read(root, base, sceneDirectory.empty() ? base : sceneDirectory);
  return scene;
}

namespace {

// The scene directory with every link followed; empty when it cannot be told.
std::filesystem::path SceneRoot(const std::filesystem::path& sceneDirectory) {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(sceneDirectory, ec), ec);
  if (ec) return {};
  return root;
}

bool Climbs(const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return true;
  for (const auto& part : relative)
    if (part == "..") return true;
  return false;
}

// Whether `resolved` lies inside `root`.
bool UnderRoot(const std::filesystem::path& root, const std::filesystem::path& resolved) {
  auto r = resolved.begin();
  for (auto part = root.begin(); part != root.end(); ++part, ++r) {
    if (part->empty()) continue;  // a trailing separator
    if (r == resolved.end() || *r != *part) return false;
  }
  return r != resolved.end();
}

}  // namespace

std::filesystem::path SceneFileResolver::Resolve(const std::filesystem::path& directory,
                                                 const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  if (Climbs(relative)) return {};
  if (!root_) root_ = SceneRoot(sceneDirectory_);
  if (root_->empty()) return {};
  std::error_code ec;
  const fs::path file = fs::absolute(directory / relative, ec);
  if (ec) return {};
  // A plain file (no link) resolves as its folder does, and the folder is resolved
  // once for the files in it.
  const fs::path name = file.filename();
  fs::path resolved;
  if (!name.empty() && name != "." && name != ".." && fs::symlink_status(file, ec).type() == fs::file_type::regular) {
    auto [folder, fresh] = folders_.try_emplace(file.parent_path().string());
    if (fresh) {
      folder->second = fs::weakly_canonical(file.parent_path(), ec);
      if (ec) folder->second.clear();
    }
    if (!folder->second.empty()) resolved = folder->second / name;
  }
  if (resolved.empty()) {
    // Links are followed as far as the path exists; the rest is taken as written.
    resolved = fs::weakly_canonical(file, ec);
    if (ec) return {};
  }
  return UnderRoot(*root_, resolved) ? resolved : fs::path();
}

std::filesystem::path ResolveSceneFile(const std::filesystem::path& sceneDirectory,
                                       const std::filesystem::path& directory, const std::filesystem::path& relative) {
  return SceneFileResolver(sceneDirectory).Resolve(directory, relative);
}

}  // namespace cb
