#pragma once
// A lock icon drawn over a button. On a touch screen the icon takes the touches
// meant for the button beneath it; this runtime has no such occlusion, so the icon
// says it itself: while it is shown the covered button cannot be pressed, and once
// it is hidden (the menu hides the locks of unlocked levels) the button can.
#include "platform/engine/ui/Button.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class LockOverlay : public Component {
  CB_COMPONENT(LockOverlay)
 public:
  Ref<Button> button;  // the button under the icon

  void OnActivated() override;
  void OnDeactivated() override;

  static void Describe(ClassBuilder<LockOverlay>& b);
};

}  // namespace cb
