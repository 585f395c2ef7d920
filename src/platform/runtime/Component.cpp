/*
 * Passes a component's requests on to its World and turns a bad field into a SceneDataFault that
 * names it.
 */
#include "platform/runtime/Component.h"

#include <cassert>

#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before the world is told, so that code it runs sees the new state.
  enabled_ = enabled;
  world_->OnSetEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }

SourcePlace Component::Source() const { return world_->SourcePlaceOf(source_); }

void Component::ScheduleCall(std::string_view method, double seconds) { world_->ScheduleCall(*this, method, seconds); }
// Looks up the method's name in the class description, since the world schedules by name. For an
// unlisted method, debug builds stop at the assert and others schedule nothing.
void Component::ScheduleRegistered(AnyMethod method, double seconds) {
  const MethodInfo* m = Class().FindMethod(method);
  assert(m && "ScheduleCall of a method that the class's description does not list");
  if (m) world_->ScheduleCall(*this, m->name, seconds);
}

void Component::CancelScheduledCalls() { world_->CancelScheduledCalls(*this); }
void Component::StartSequence(Sequence sequence) { world_->StartSequence(*this, std::move(sequence)); }
void Component::StopAllSequences() { world_->StopSequences(*this); }

// Compares addresses, so field must point at the member inside this very component; a copy's
// address gives "?".
std::string Component::FieldNameAt(const void* field) const {
  for (const FieldInfo& f : Class().fields)
    if (f.Address(*this) == field) return f.name;
  return "?";
}

void Component::FailField(const void* field, const std::string& what) const {
  throw SceneDataFault(FieldNameAt(field), what, this);
}

void Component::FailIndex(const void* field, std::size_t index, std::size_t size) const {
  throw SceneDataFault(FieldNameAt(field), fmt::format("has no entry {} (it holds {})", index, size), this);
}

}  // namespace cb
