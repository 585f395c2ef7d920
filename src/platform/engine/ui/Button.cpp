#include "platform/engine/ui/Button.h"

#include "platform/engine/ui/Canvas.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Button)

void Button::Describe(ClassBuilder<Button>& b) {
  b.Field("interactable", &Button::interactable);
  b.Field("onClick", &Button::onClick);
  b.Method("Press", &Button::Press);
}

bool Button::Pressable() const {
  if (!interactable || !IsActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && !canvas->Enabled()) return false;
  return true;
}

void Button::Press() {
  // A wired call may change the list (it may even destroy this button at the end
  // of the frame); run a copy.
  const std::vector<Wiring> calls = onClick;
  for (const Wiring& call : calls) call.Invoke();
}

}  // namespace cb
