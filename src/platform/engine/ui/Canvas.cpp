/*
 * Finds an object's canvas by walking up from the object itself; a disabled canvas is returned
 * too.
 */
#include "platform/engine/ui/Canvas.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(Canvas)

Canvas* Canvas::Of(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace cb
