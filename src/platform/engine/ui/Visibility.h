#pragma once
// Lets scene wiring show or hide an object: a button that closes its own panel
// wires `Visibility.Hide` on the panel.
#include "platform/runtime/Component.h"

namespace cb {

class Visibility : public Component {
  CB_COMPONENT(Visibility)
 public:
  void Show() { SetActive(true); }
  void Hide() { SetActive(false); }
  void SetActive(bool active);
  void Toggle();

  static void Describe(ClassBuilder<Visibility>& b);
};

}  // namespace cb
