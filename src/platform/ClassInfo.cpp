/*
 * Answers questions about component classes at run time: which fields and methods a class has,
 * what it derives from and which class carries a name. Lookups walk short lists in order and
 * return null when nothing matches. The registry keeps pointers to class descriptions, so a
 * registered description must outlive it.
 */
#include "platform/ClassInfo.h"

#include <cassert>

#include "platform/FieldTraits.h"

namespace cb {

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
    case ArgKind::String: return "a text";
  }
  return "?";
}

std::string FormatArg(const MethodArg& arg) {
  // The case numbers are the positions of the types in MethodArg, so reordering that variant means
  // changing them too; position 0, no argument, gives an empty text.
  switch (arg.index()) {
    case 1: return std::to_string(std::get<int>(arg));
    case 2: return field_detail::FormatNumber(std::get<float>(arg));
    case 3: return std::get<bool>(arg) ? "true" : "false";
    case 4: return "\"" + std::get<std::string>(arg) + "\"";
    default: return "";
  }
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName) const {
  // Later entries (the class's own) win over inherited ones of the same name.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if (it->name == methodName) return &*it;
  return nullptr;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

ClassRegistry& ClassRegistry::Global() {
  // Built on the first call, so classes can register during static initialization whatever order
  // the source files start in.
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::AddInfo(const ClassInfo& info) {
  for (const ClassInfo* c : classes_) {
    // Adding the same description again does nothing. A different one with the same name stops a
    // build with asserts; without them both stay and Find returns the one added first.
    if (c == &info) return;
    assert(c->name != info.name && "two component classes with one name");
  }
  classes_.push_back(&info);
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  for (const ClassInfo* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace cb
