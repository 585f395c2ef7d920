#pragma once
// An enemy's mark on the minimap, on the enemy's object (or one of its children);
// the mark is shown while the component is enabled and its object active.
#include "platform/runtime/Component.h"

namespace cb {

class MinimapMarker : public Component {
  CB_COMPONENT(MinimapMarker)
 public:
  bool Shown() const { return IsActiveAndEnabled(); }
};

}  // namespace cb
