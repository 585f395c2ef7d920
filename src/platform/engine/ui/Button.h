#pragma once
// A user-interface button: pressing it runs its wired calls in order.
#include <vector>

#include "platform/reflect/Wiring.h"
#include "platform/runtime/Component.h"

namespace cb {

class Button : public Component {
  CB_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<Wiring> onClick;

  // What a player could press now: enabled, interactable, on an active object,
  // and not under a switched-off canvas (an outer canvas draws what it holds).
  bool Pressable() const;
  void Press();

  static void Describe(ClassBuilder<Button>& b);
};

}  // namespace cb
