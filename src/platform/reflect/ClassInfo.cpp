/*
 * Answers look-ups on class descriptions: fields and methods by name, ancestry through the base
 * pointers, and classes by name in one shared registry. A call written as text enters through
 * FindMethodFor, which tests what kinds of argument the text can be and asks FindMethod for each
 * in turn. Field and method results point into the description's own vectors, so adding entries
 * afterwards can invalidate them.
 */
#include "platform/reflect/ClassInfo.h"

#include <cassert>
#include <charconv>
#include <cstdint>

#include "platform/reflect/FieldTraits.h"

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

ArgKind ArgKindOf(const MethodArg& arg) {
  // The order must match the alternatives of MethodArg, because the variant's index picks the
  // entry.
  static constexpr ArgKind kinds[] = {ArgKind::None, ArgKind::Int, ArgKind::Float, ArgKind::Bool, ArgKind::String};
  return kinds[arg.index()];
}

std::string FormatArg(const MethodArg& arg) {
  switch (arg.index()) {
    case 1: return std::to_string(std::get<int>(arg));
    case 2: return field_detail::FormatNumber(std::get<float>(arg));
    case 3: return std::get<bool>(arg) ? "true" : "false";
    // Text is quoted but not escaped, so quotes inside it appear as they are.
    case 4: return "\"" + std::get<std::string>(arg) + "\"";
    default: return "";
  }
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName, ArgKind arg) const {
  // Later entries (the class's own) win over inherited ones of the same name.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if (it->name == methodName && it->arg == arg) return &*it;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName) const {
  if (const MethodInfo* plain = FindMethod(methodName, ArgKind::None)) return plain;
  // This runs front to back, so without a plain method an inherited one of that name comes before
  // the class's own.
  for (const MethodInfo& m : methods)
    if (m.name == methodName) return &m;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethodFor(std::string_view methodName, const std::string* argText) const {
  if (!argText) return FindMethod(methodName, ArgKind::None);
  const std::string& text = *argText;
  // std::from_chars does not accept a leading plus sign, so one is skipped here: "+5" reads as 5.
  const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  long long integer = 0;
  double number = 0;
  const auto [intEnd, intError] = std::from_chars(first, last, integer);
  const auto [numEnd, numError] = std::from_chars(first, last, number);
  // The whole text must be consumed: "1.5" stops at the point and is no integer. "3000000000"
  // exceeds 32 bits, so it fails here but still passes as a number.
  const bool isInt =
      first != last && intError == std::errc() && intEnd == last && integer >= INT32_MIN && integer <= INT32_MAX;
  const bool isNumber = first != last && numError == std::errc() && numEnd == last;
  const bool isBool = text == "true" || text == "false";
  // A kind without a matching method falls through to the next: "5" tries Int, then Float, then
  // String. The String method receives any text left over, the empty one included.
  if (isInt)
    if (const MethodInfo* m = FindMethod(methodName, ArgKind::Int)) return m;
  if (isNumber)
    if (const MethodInfo* m = FindMethod(methodName, ArgKind::Float)) return m;
  if (isBool)
    if (const MethodInfo* m = FindMethod(methodName, ArgKind::Bool)) return m;
  return FindMethod(methodName, ArgKind::String);
}

const MethodInfo* ClassInfo::FindMethod(AnyMethod fn) const {
  // Searching from the back finds the class's own entry before an inherited one for the same
  // function.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if (it->invoke.fn == fn) return &*it;
  return nullptr;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

ClassRegistry& ClassRegistry::Global() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::AddInfo(const ClassInfo& info) {
  for (const ClassInfo* c : classes_) {
    // Checking identity before the name lets the same class be added twice without tripping the
    // assert.
    if (c == &info) return;
    assert(c->name != info.name && "two component classes with one name");
  }
  // Only the pointer is kept, so the description must outlive the registry's use of it.
  classes_.push_back(&info);
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  for (const ClassInfo* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace cb
