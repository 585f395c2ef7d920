#pragma once
// How the session's units read the game: components and their fields by class
// name (so that the runner reads the stand-ins' fields through their class
// descriptions), numbers within a tolerance, and names quoted in messages.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

namespace cb::session {

inline std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The first component on the object whose class is, or derives from, the named one.
inline Component* ComponentNamed(const GameObject& object, std::string_view className) {
  for (const auto& c : object.Components())
    for (const ClassInfo* cls = &c->Class(); cls; cls = cls->base)
      if (cls->name == className) return c.get();
  return nullptr;
}

// A field as its class description shows it; empty when the class has no such field.
inline std::string FieldText(const Component& c, std::string_view field) {
  const FieldInfo* f = c.Class().FindField(field);
  return f ? f->ops->Format(f->Address(c)) : std::string();
}

inline bool NumbersClose(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

}  // namespace cb::session
