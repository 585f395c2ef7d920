#pragma once
// A component for the runner's input tests: what it saw of the pointer and the
// "Mouse X" axis in the drags it was given.
#include "platform/runtime/World.h"

namespace cb::test {

class PointerProbe : public Component {
  CB_COMPONENT(PointerProbe)
 public:
  int drags = 0;
  float dragX = 0;     // the pointer's X in the last drag
  float dragAxis = 0;  // "Mouse X" in the last drag

  void OnPointerDrag() override;

  static void Describe(ClassBuilder<PointerProbe>& b);
};

}  // namespace cb::test
