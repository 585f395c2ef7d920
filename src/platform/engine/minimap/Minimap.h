#pragma once
// The minimap, on its own object: shown while that object is active; it follows
// a target (the first-person camera or the player's car) and shows the enemies'
// markers (MinimapMarker components on their objects). Headless there is no map
// to draw: what it follows and which markers show are its whole state.
#include "platform/runtime/Component.h"

namespace cb {

class Minimap : public Component {
  CB_COMPONENT(Minimap)
 public:
  ObjectRef target;

  void SetTarget(GameObject* follow) { target = ObjectRef(follow); }
  GameObject* Target() const { return target.Get(); }
  bool Shown() const;

  // Stops showing an enemy: disables every marker on it and its children.
  void RemoveMarker(GameObject& enemy) { RemoveMarkerOf(enemy); }
  // Whether an enemy still shows a marker (an enabled one on it or a child).
  bool HasMarker(const GameObject& enemy) const { return HasMarkerOn(enemy); }
  // The same, without a minimap at hand (a dead enemy loses its mark either way).
  static void RemoveMarkerOf(GameObject& enemy);
  static bool HasMarkerOn(const GameObject& enemy);

  // The minimap of the running scene, shown or not; null when there is none.
  static Minimap* Find(const World& world);

  static void Describe(ClassBuilder<Minimap>& b);
};

}  // namespace cb
