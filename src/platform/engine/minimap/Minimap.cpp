/*
 * Shows and hides enemy marks by visiting the markers on an object and, recursively, on its
 * children. The map keeps no list of marks, so the marker components themselves are the state and
 * the static calls work without a minimap.
 */
#include "platform/engine/minimap/Minimap.h"

#include "platform/engine/minimap/MinimapMarker.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Minimap)

void Minimap::Describe(ClassBuilder<Minimap>& b) { b.Field("target", &Minimap::target); }

namespace {
template <class F>
void ForEachMarker(const GameObject& object, F&& f) {
  for (MinimapMarker* m : object.GetComponents<MinimapMarker>()) f(*m);
  for (GameObject* child : object.Children()) ForEachMarker(*child, f);
}
}  // namespace

void Minimap::RemoveMarkerOf(GameObject& enemy) {
  ForEachMarker(enemy, [](MinimapMarker& m) { m.SetEnabled(false); });
}

bool Minimap::HasMarkerOn(const GameObject& enemy) {
  bool shown = false;
  ForEachMarker(enemy, [&](MinimapMarker& m) { shown = shown || m.Shown(); });
  return shown;
}

// The component's own enabled flag plays no part here.
bool Minimap::Shown() const { return gameObject().ActiveInHierarchy(); }

Minimap* Minimap::Find(const World& world) { return world.FindComponent<Minimap>(/*includeInactive=*/true); }

}  // namespace cb
