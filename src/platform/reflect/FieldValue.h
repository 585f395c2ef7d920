#pragma once
// Field values as the scene loader keeps them between reading a file and building
// its objects: already checked against the field's type, references resolved to
// positions in the scene's object table.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cb {

struct ObjectLink {
  int index = -1;  // position in the scene's object table; -1: no object
  bool IsNull() const { return index < 0; }
};

struct FieldValue {
  using List = std::vector<FieldValue>;
  std::variant<std::monostate, std::int64_t, double, bool, std::string, ObjectLink, List> v;

  FieldValue() = default;
  template <class T>
  FieldValue(T value) : v(std::move(value)) {}  // NOLINT

  template <class T>
  const T& As() const {
    return std::get<T>(v);
  }
  bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
};

}  // namespace cb
