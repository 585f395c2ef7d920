#include "platform/engine/ui/Visibility.h"

#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(Visibility)

void Visibility::SetActive(bool active) { gameObject().SetActive(active); }
void Visibility::Toggle() { SetActive(!gameObject().ActiveSelf()); }

}  // namespace cb
