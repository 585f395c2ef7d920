/*
 * Exposes the object's active switch as methods that wiring can call by name; every change goes
 * through SetActive.
 */
#include "platform/engine/ui/Visibility.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(Visibility)

void Visibility::Describe(ClassBuilder<Visibility>& b) {
  b.Method("Show", &Visibility::Show)
      .Method("Hide", &Visibility::Hide)
      .Method("SetActive", &Visibility::SetActive)
      .Method("Toggle", &Visibility::Toggle);
}

void Visibility::SetActive(bool active) { gameObject().SetActive(active); }
// Flips the object's own flag, not its state in the hierarchy, so it also works under an inactive
// parent.
void Visibility::Toggle() { SetActive(!gameObject().ActiveSelf()); }

}  // namespace cb
