#include "menus/LockOverlay.h"

#include "platform/reflect/ClassBuilder.h"

namespace cb {

CB_DEFINE_COMPONENT(LockOverlay)

void LockOverlay::Describe(ClassBuilder<LockOverlay>& b) { b.Field("button", &LockOverlay::button); }

void LockOverlay::OnActivated() { Req(button).interactable = false; }

void LockOverlay::OnDeactivated() {
  // Also when a whole panel is hidden; the icon blocks again when it is shown again.
  if (Button* b = button.Get()) b->interactable = true;
}

}  // namespace cb
