/*
 * Runs a call wired in scene data: Invoke checks class, method, target and component anew each
 * time, reports a fault for what is missing and otherwise hands over to World::Invoke.
 */
#include "platform/reflect/Wiring.h"

#include <fmt/format.h>

#include "platform/runtime/World.h"

namespace cb {

void Wiring::Invoke() const {
  World& world = World::Current();
  if (!cls || !method) {
    world.ReportFault("a wired call names no method");
    return;
  }
  GameObject* object = target.Get();
  if (!object) {
    world.ReportFault(fmt::format("the target of the wired call {} is gone", Describe()));
    return;
  }
  Component* c = object->GetComponent(*cls);
  if (!c) {
    world.ReportFault(
        fmt::format("wired call {}: object {} has no {} component", Describe(), object->Path(), cls->name));
    return;
  }
  world.Invoke(*c, *method, arg);
}

std::string Wiring::Describe() const {
  if (!cls || !method) return "(nothing)";
  std::string out = cls->name + "." + method->name;
  // Index 0 is std::monostate, no argument, so the name stands alone.
  if (arg.index() != 0) out += " " + FormatArg(arg);
  return out;
}

// A wiring without class or method matches no name.
bool Wiring::Calls(std::string_view className, std::string_view methodName) const {
  return cls && method && cls->name == className && method->name == methodName;
}

}  // namespace cb
