#pragma once
// A value as a scene file wrote it, with where it stands in the file.
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/SceneArena.h"

namespace cb {

struct SourceMark {
  int line = 0;  // 1-based; 0 when unknown
  int column = 0;
  bool operator==(const SourceMark&) const = default;
};

struct SceneValue {
  enum class Kind { Null, Scalar, List, Map };
  using Items = std::vector<SceneValue, SceneAllocator<SceneValue>>;
  using Entries = std::vector<std::pair<std::string, SceneValue>, SceneAllocator<std::pair<std::string, SceneValue>>>;
  using KeyMarks = std::vector<SourceMark, SceneAllocator<SourceMark>>;
  Kind kind = Kind::Null;
  std::string scalar;
  Items items;        // List
  Entries entries;    // Map, in file order
  KeyMarks keyMarks;  // Map: where each key stands
  SourceMark mark;

  // Declared here and defaulted below the class: made implicitly, they would need
  // std::pair<std::string, SceneValue> complete while SceneValue is not yet (clang
  // with libstdc++ rejects that).
  SceneValue();
  SceneValue(const SceneValue&);
  SceneValue(SceneValue&&) noexcept;
  SceneValue& operator=(const SceneValue&);
  SceneValue& operator=(SceneValue&&) noexcept;
  ~SceneValue();
  // The same kind, text, items, entries and marks (the tests compare readings).
  bool operator==(const SceneValue&) const;
  // An empty list or map whose items, or entries and key marks, are kept in `arena`.
  static SceneValue Collection(Kind kind, SourceMark mark, SceneArena* arena);

  bool IsNull() const { return kind == Kind::Null; }
  bool IsScalar() const { return kind == Kind::Scalar; }
  bool IsList() const { return kind == Kind::List; }
  bool IsMap() const { return kind == Kind::Map; }
  const SceneValue* Find(std::string_view key) const {
    for (const auto& [k, v] : entries)
      if (k == key) return &v;
    return nullptr;
  }
};

inline SceneValue::SceneValue() = default;
inline SceneValue::SceneValue(const SceneValue&) = default;
inline SceneValue::SceneValue(SceneValue&&) noexcept = default;
inline SceneValue& SceneValue::operator=(const SceneValue&) = default;
inline SceneValue& SceneValue::operator=(SceneValue&&) noexcept = default;
inline SceneValue::~SceneValue() = default;
inline SceneValue SceneValue::Collection(Kind kind, SourceMark mark, SceneArena* arena) {
  SceneValue v;
  v.kind = kind;
  v.mark = mark;
  if (!arena) return v;
  if (kind == Kind::List) v.items = Items(SceneAllocator<SceneValue>(arena));
  if (kind == Kind::Map) {
    v.entries = Entries(SceneAllocator<std::pair<std::string, SceneValue>>(arena));
    v.keyMarks = KeyMarks(SceneAllocator<SourceMark>(arena));
  }
  return v;
}
inline bool SceneValue::operator==(const SceneValue& other) const {
  return kind == other.kind && mark == other.mark && scalar == other.scalar && items == other.items &&
         entries == other.entries && keyMarks == other.keyMarks;
}

}  // namespace cb
