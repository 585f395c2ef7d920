/*
 * Holds the buttons, axes and pointer that the setters write and the game reads, and sends drag
 * calls to the object a press landed on. Frame has to run before EndFrame, because it picks the
 * drag target from the pointer's down edge, which EndFrame clears. Reads also note the names asked
 * for, so the name lists can show controls that were never set.
 */
#include "platform/engine/input/TouchInput.h"

#include <algorithm>
#include <vector>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/view/Camera.h"
#include "platform/runtime/World.h"

namespace cb {

// Edges come from a change of the held state, so repeating the same state raises none. A press and
// release before one EndFrame leaves both edges set and held false.
void TouchInput::Change(Key& key, bool down) {
  if (down && !key.held) key.down = true;
  if (!down && key.held) key.up = true;
  key.held = down;
}

namespace {
void NoteRead(std::set<std::string, std::less<>>& read, std::string_view name) {
  if (read.find(name) == read.end()) read.emplace(name);
}
}  // namespace

// An unknown name gets the shared released key rather than a new entry in buttons_, since
// ButtonNames reports each entry there as set.
const TouchInput::Key& TouchInput::Find(std::string_view name) const {
  static const Key released;
  NoteRead(buttonsRead_, name);
  auto it = buttons_.find(std::string(name));
  return it == buttons_.end() ? released : it->second;
}

float TouchInput::GetAxis(std::string_view name) const {
  NoteRead(axesRead_, name);
  auto it = axes_.find(std::string(name));
  return it == axes_.end() ? 0.0f : it->second;
}

void TouchInput::SetPointer(glm::vec2 position, bool down) {
  pointerPosition_ = position;
  Change(pointer_, down);
}

void TouchInput::ReleaseAll() {
  for (auto& [name, key] : buttons_) Change(key, false);
  Change(pointer_, false);
  // Erased axes read 0 and no longer count as set, while released buttons keep their entries and
  // so their up edge.
  axes_.clear();
}

void TouchInput::PickDragTarget() {
  // Cleared first, so a press without a main camera or a hit leaves no target from an earlier
  // press.
  dragTarget_.Reset();
  Camera* camera = Camera::Main(world_);
  if (!camera) return;
  const Ray ray = camera->ScreenPointToRay(pointerPosition_);
  auto hit = world_.Service<PhysicsWorld>().Raycast(ray.origin, ray.direction, camera->farClipPlane, kPointerLayerMask);
  if (hit && hit->object) dragTarget_ = ObjectRef(hit->object);
}

void TouchInput::Frame(double) {
  // The target is picked on the press alone and stays the same when the pointer moves off it.
  if (pointer_.down) PickDragTarget();
  if (!pointer_.held) {
    dragTarget_.Reset();
    return;
  }
  GameObject* target = dragTarget_.Get();
  if (!target || !target->ActiveInHierarchy()) return;
  // A handler may add or remove components: walk handles taken beforehand.
  std::vector<ComponentRef> receivers;
  for (const auto& c : target->Components()) receivers.emplace_back(c.get());
  for (const auto& r : receivers) {
    Component* c = r.Get();
    // Checked again for each receiver, because an earlier handler may have removed or disabled
    // this one.
    if (!c || !c->IsActiveAndEnabled()) continue;
    world_.Guarded(*c, "OnPointerDrag", [c] { c->OnPointerDrag(); });
  }
}

namespace {
// What was set, then what was only read, in name order.
std::vector<TouchInput::Name> Sorted(std::vector<TouchInput::Name> names,
                                     const std::set<std::string, std::less<>>& read) {
  for (TouchInput::Name& n : names) n.read = read.count(n.name) > 0;
  for (const std::string& name : read)
    if (std::none_of(names.begin(), names.end(), [&](const TouchInput::Name& n) { return n.name == name; }))
      names.push_back({name, false, true});
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return names;
}
}  // namespace

std::vector<TouchInput::Name> TouchInput::ButtonNames() const {
  std::vector<Name> names;
  for (const auto& [name, key] : buttons_) names.push_back({name, true, false, key.held});
  return Sorted(std::move(names), buttonsRead_);
}

std::vector<TouchInput::Name> TouchInput::AxisNames() const {
  std::vector<Name> names;
  for (const auto& [name, value] : axes_) names.push_back({name, true, false, false, value});
  return Sorted(std::move(names), axesRead_);
}

// Buttons, axes and the pointer keep their state across scenes.
void TouchInput::SceneUnloaded() {
  dragTarget_.Reset();
  buttonsRead_.clear();
  axesRead_.clear();
}

void TouchInput::EndFrame() {
  for (auto& [name, key] : buttons_) key.down = key.up = false;
  pointer_.down = pointer_.up = false;
}

}  // namespace cb
