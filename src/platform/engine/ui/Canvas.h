#pragma once
// A user-interface canvas: while it is disabled nothing on it is drawn or
// pressed (the player's on-screen controls, the vehicle dashboard).
#include "platform/runtime/Component.h"

namespace cb {

class Canvas : public Component {
  CB_COMPONENT(Canvas)
 public:
  // Drawn now: enabled, on an object active in the hierarchy.
  bool Shown() const { return IsActiveAndEnabled(); }
  // The canvas an object is drawn on: the nearest one on it or an ancestor.
  static Canvas* Of(const GameObject& object);
};

}  // namespace cb
