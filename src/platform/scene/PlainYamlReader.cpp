#include "platform/scene/PlainYamlReader.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace cb {

namespace {

// Thrown to decline the text: the general readers take it.
struct Declined {};

enum : unsigned char {
  kRefused = 1,    // anywhere: control characters but the line break, DEL, every byte above ASCII
  kFlowEnd = 2,    // ends a plain scalar inside a flow collection
  kIndicator = 4,  // cannot start a plain scalar
  kPlainStop = 8,  // needs a look in a plain scalar
};

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = kRefused;
  classes['\n'] = 0;
  for (int c = 0x7F; c < 0x100; ++c) classes[c] = kRefused;
  for (char c : std::string_view(",[]{}")) classes[static_cast<unsigned char>(c)] |= kFlowEnd;
  for (char c : std::string_view("-?:,[]{}#&*!|>'\"%@`")) classes[static_cast<unsigned char>(c)] |= kIndicator;
  for (char c : std::string_view("\n #:?")) classes[static_cast<unsigned char>(c)] |= kPlainStop;
  return classes;
}();

unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

class Reader {
 public:
  Reader(std::string_view text, int maxDepth, SceneArena* arena)
      : p_(text.data()), end_(text.data() + text.size()), lineStart_(p_), maxDepth_(maxDepth), arena_(arena) {
    values_.reserve(64);
    keys_.reserve(64);
  }

  SceneValue Document() {
    CheckCharacters();
    if (!NextContent()) return SceneValue();
    SceneValue root = Node(-1, 0, true);
    if (NextContent()) throw Declined{};
    return root;
  }

 private:
  struct Scalar {
    std::string text;
    SourceMark mark;
    bool plain;
  };

  // Bytes the general readers treat otherwise (tabs, carriage returns, byte order
  // marks, characters beyond ASCII) and document markers or directives.
  void CheckCharacters() const {
    auto marker = [&](const char* at) {
      if (end_ - at < 3) return false;
      const std::string_view start(at, 3);
      return start == "---" || start == "...";
    };
    if (marker(p_)) throw Declined{};
    for (const char* at = p_; at < end_; ++at) {
      if (ClassOf(*at) & kRefused) throw Declined{};
      if (*at == '\n' && marker(at + 1)) throw Declined{};
    }
  }

  SourceMark Mark() const { return SourceMark{line_, static_cast<int>(p_ - lineStart_) + 1}; }
  int Column() const { return static_cast<int>(p_ - lineStart_); }
  bool BlankOrEndAt(const char* at) const { return at == end_ || *at == ' ' || *at == '\n'; }
  bool AtSequenceEntry() const { return *p_ == '-' && BlankOrEndAt(p_ + 1); }
  bool AtValueIndicator() const { return p_ < end_ && *p_ == ':' && BlankOrEndAt(p_ + 1); }
  bool AtFlowStart() const { return *p_ == '[' || *p_ == '{'; }

  void SkipSpaces() {
    while (p_ < end_ && *p_ == ' ') ++p_;
  }
  void SkipComment() {
    while (p_ < end_ && *p_ != '\n') ++p_;
  }
  void NewLine() {
    ++p_;
    ++line_;
    lineStart_ = p_;
  }
  // Past blanks, line breaks and comments to the next token; false at the end.
  bool NextContent() {
    while (p_ < end_) {
      if (*p_ == ' ') ++p_;
      else if (*p_ == '\n') NewLine();
      else if (*p_ == '#') SkipComment();
      else return true;
    }
    return false;
  }
  // After a token that ends its line: blanks, then the line's end or a comment
  // that a blank sets apart.
  void ExpectLineEnd() {
    const char* token = p_;
    SkipSpaces();
    if (p_ == end_ || *p_ == '\n' || (*p_ == '#' && p_ > token)) return;
    throw Declined{};
  }
  bool AtLineEnd() const { return p_ == end_ || *p_ == '\n' || (*p_ == '#' && p_[-1] == ' '); }
  void CheckDepth(int depth) const {
    if (depth >= maxDepth_) throw Declined{};
  }
  // A key this long, from its column to `keyEnd`, is no simple key to the general readers.
  void CheckKeyLength(const char* keyEnd, int column) const {
    if (keyEnd - lineStart_ - column > 1000) throw Declined{};
  }

  // A scalar of one line: plain, single- or double-quoted without escapes.
  Scalar ReadScalar(bool flow) {
    Scalar s{{}, Mark(), true};
    const char quote = *p_;
    if (quote == '\'' || quote == '"') {
      s.plain = false;
      ++p_;
      while (true) {
        const char* run = p_;
        while (p_ < end_ && *p_ != quote && *p_ != '\n' && *p_ != '\\') ++p_;
        s.text.append(run, p_);
        if (p_ == end_ || *p_ == '\n' || *p_ == '\\') throw Declined{};
        ++p_;
        if (quote == '\'' && p_ < end_ && *p_ == '\'') {
          s.text += '\'';
          ++p_;
          continue;
        }
        return s;
      }
    }
    if ((ClassOf(quote) & kIndicator) &&
        !(quote == '-' && p_ + 1 < end_ && ((p_[1] >= '0' && p_[1] <= '9') || p_[1] == '.')))
      throw Declined{};
    const char* start = p_;
    const char* last = p_;  // past the last character that is not a blank
    const unsigned char stops = flow ? kPlainStop | kFlowEnd : kPlainStop;
    while (true) {
      const char* run = p_;
      while (p_ < end_ && !(ClassOf(*p_) & stops)) ++p_;
      if (p_ != run) last = p_;
      if (p_ == end_) break;
      const char c = *p_;
      if (c == ' ') {
        ++p_;
      } else if (c == '#' && p_[-1] != ' ') {
        last = ++p_;
      } else if (c == ':' && !BlankOrEndAt(p_ + 1)) {
        throw Declined{};
      } else if (c == '?') {
        throw Declined{};
      } else {
        break;  // a line break, a comment, a ':' before a value, the end of a flow entry
      }
    }
    s.text.assign(start, last);
    p_ = last;
    return s;
  }

  static bool IsNull(const Scalar& s) {
    return s.plain && (s.text == "~" || s.text == "null" || s.text == "Null" || s.text == "NULL");
  }
  static SceneValue ValueOf(Scalar s) {
    SceneValue v;
    v.mark = s.mark;
    if (!IsNull(s)) {
      v.kind = SceneValue::Kind::Scalar;
      v.scalar = std::move(s.text);
    }
    return v;
  }
  SceneValue NullHere() const {
    SceneValue v;
    v.mark = Mark();
    return v;
  }

  // A block node at its first token. `lineStart`: the token begins its line's
  // content, so that it may begin a block sequence.
  SceneValue Node(int parentIndent, int depth, bool lineStart) {
    if (AtSequenceEntry()) {
      if (!lineStart) throw Declined{};
      return Sequence(Column(), depth, false);
    }
    if (AtFlowStart()) {
      SceneValue v = Flow(parentIndent, depth);
      ExpectLineEnd();
      return v;
    }
    const int column = Column();
    Scalar s = ReadScalar(false);
    const char* token = p_;
    SkipSpaces();
    if (AtValueIndicator()) {
      CheckKeyLength(token, column);
      return Map(column, depth, std::move(s));
    }
    p_ = token;
    ExpectLineEnd();
    return ValueOf(std::move(s));
  }

  // What follows `key:` or `-` on later lines: a deeper node, a sequence at the
  // map's own indent, or nothing (a null where the next token stands).
  SceneValue Following(int indent, int depth, bool inMap) {
    if (!NextContent()) throw Declined{};
    const int column = Column();
    if (column > indent) return Node(indent, depth, true);
    if (inMap && column == indent && AtSequenceEntry()) return Sequence(indent, depth, true);
    return NullHere();
  }

  // A block map whose first key has been read; at the ':' after it.
  SceneValue Map(int indent, int depth, Scalar key) {
    CheckDepth(depth);
    const Open open = OpenHere();
    const SourceMark mark = key.mark;
    while (true) {
      if (IsNull(key)) throw Declined{};
      ++p_;  // the ':'
      SkipSpaces();
      keys_.push_back(std::move(key));
      if (AtLineEnd()) {
        values_.push_back(Following(indent, depth + 1, true));
      } else {
        if (AtSequenceEntry()) throw Declined{};
        values_.push_back(AtFlowStart() ? Flow(indent, depth + 1) : ValueOf(ReadScalar(false)));
        ExpectLineEnd();
      }
      if (!NextContent() || Column() < indent) break;
      if (Column() > indent || AtSequenceEntry() || AtFlowStart()) throw Declined{};
      const int column = Column();
      key = ReadScalar(false);
      CheckKeyLength(p_, column);
      SkipSpaces();
      if (!AtValueIndicator()) throw Declined{};
    }
    return CloseMap(open, mark);
  }

  // A block sequence; at its first '-'. `indentless`: the value of a map key at the
  // map's own indent, ended by the map's next key.
  SceneValue Sequence(int indent, int depth, bool indentless) {
    CheckDepth(depth);
    const Open open = OpenHere();
    const SourceMark mark = Mark();
    while (true) {
      ++p_;  // the '-'
      SkipSpaces();
      values_.push_back(AtLineEnd() ? Following(indent, depth + 1, false) : Node(indent, depth + 1, false));
      if (!NextContent() || Column() < indent) break;
      if (Column() > indent) throw Declined{};
      if (!AtSequenceEntry()) {
        if (indentless) break;
        throw Declined{};
      }
    }
    return CloseList(open, mark);
  }

  // Blanks, line breaks and comments inside a flow collection; a line that goes on
  // with it stands deeper than the block around it.
  void FlowSpace(int blockIndent) {
    bool newLine = false;
    while (p_ < end_) {
      if (*p_ == ' ') {
        ++p_;
      } else if (*p_ == '\n') {
        NewLine();
        newLine = true;
      } else if (*p_ == '#') {
        if (p_ != lineStart_ && p_[-1] != ' ') throw Declined{};
        SkipComment();
      } else {
        if (newLine && Column() <= blockIndent) throw Declined{};
        return;
      }
    }
    throw Declined{};  // the text ends inside the collection
  }

  SceneValue FlowNode(int blockIndent, int depth) {
    if (AtFlowStart()) return Flow(blockIndent, depth);
    if (AtSequenceEntry()) throw Declined{};
    return ValueOf(ReadScalar(true));
  }

  // A flow collection; at its '[' or '{'.
  SceneValue Flow(int blockIndent, int depth) {
    CheckDepth(depth);
    const Open open = OpenHere();
    const SourceMark mark = Mark();
    const bool isMap = *p_ == '{';
    const char close = isMap ? '}' : ']';
    ++p_;
    FlowSpace(blockIndent);
    if (*p_ != close) {
      while (true) {
        if (isMap) {
          if (AtFlowStart()) throw Declined{};
          keys_.push_back(ReadScalar(true));
          if (IsNull(keys_.back())) throw Declined{};
          SkipSpaces();
          if (!AtValueIndicator()) throw Declined{};
          ++p_;
          FlowSpace(blockIndent);
          if (*p_ == ',' || *p_ == close) throw Declined{};  // a value left out
        }
        values_.push_back(FlowNode(blockIndent, depth + 1));
        FlowSpace(blockIndent);
        if (*p_ == close) break;
        if (*p_ != ',') throw Declined{};
        ++p_;
        FlowSpace(blockIndent);
        if (*p_ == ',' || *p_ == close) throw Declined{};
      }
    }
    ++p_;
    return isMap ? CloseMap(open, mark) : CloseList(open, mark);
  }

  // An open collection's values (and a map's keys) wait on one stack each and move
  // into the collection, sized once, when it closes.
  struct Open {
    std::size_t firstValue;
    std::size_t firstKey;
  };
  Open OpenHere() const { return Open{values_.size(), keys_.size()}; }

  SceneValue CloseList(Open open, SourceMark mark) {
    SceneValue list = SceneValue::Collection(SceneValue::Kind::List, mark, arena_);
    const auto first = values_.begin() + static_cast<std::ptrdiff_t>(open.firstValue);
    list.items.assign(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
    values_.erase(first, values_.end());
    return list;
  }

  SceneValue CloseMap(Open open, SourceMark mark) {
    const std::size_t count = keys_.size() - open.firstKey;
    CheckKeys(open.firstKey);
    SceneValue map = SceneValue::Collection(SceneValue::Kind::Map, mark, arena_);
    map.entries.reserve(count);
    map.keyMarks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      Scalar& key = keys_[open.firstKey + i];
      map.entries.emplace_back(std::move(key.text), std::move(values_[open.firstValue + i]));
      map.keyMarks.push_back(key.mark);
    }
    keys_.resize(open.firstKey);
    values_.resize(open.firstValue);
    return map;
  }

  // Duplicate keys are a fault, for the general readers to report.
  void CheckKeys(std::size_t firstKey) const {
    const std::size_t count = keys_.size() - firstKey;
    constexpr std::size_t kScan = 16;
    if (count <= kScan) {
      for (std::size_t i = firstKey + 1; i < keys_.size(); ++i)
        for (std::size_t j = firstKey; j < i; ++j)
          if (keys_[i].text == keys_[j].text) throw Declined{};
      return;
    }
    std::vector<std::string_view> keys;
    keys.reserve(count);
    for (std::size_t i = firstKey; i < keys_.size(); ++i) keys.emplace_back(keys_[i].text);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) throw Declined{};
  }

  const char* p_;
  const char* end_;
  const char* lineStart_;
  int line_ = 1;
  int maxDepth_;
  SceneArena* arena_;
  std::vector<SceneValue> values_;
  std::vector<Scalar> keys_;
};

}  // namespace

std::optional<SceneValue> ReadPlainYaml(std::string_view text, int maxDepth, SceneArena* arena) {
  try {
    return Reader(text, maxDepth, arena).Document();
  } catch (const Declined&) {
    return std::nullopt;
  }
}

}  // namespace cb
