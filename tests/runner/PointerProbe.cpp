/*
 * Each drag adds one to a running count and overwrites the last pointer X and axis value, so only
 * the count carries history between drags.
 */
#include "PointerProbe.h"

#include "platform/engine/input/TouchInput.h"
#include "platform/reflect/ClassBuilder.h"

namespace cb::test {

CB_DEFINE_COMPONENT(PointerProbe)

void PointerProbe::OnPointerDrag() {
  const TouchInput& input = world().Service<TouchInput>();
  ++drags;
  dragX = input.PointerPosition().x;
  dragAxis = input.GetAxis("Mouse X");
}

void PointerProbe::Describe(ClassBuilder<PointerProbe>& b) {
  b.Field("drags", &PointerProbe::drags)
      .Field("dragX", &PointerProbe::dragX)
      .Field("dragAxis", &PointerProbe::dragAxis);
}

}  // namespace cb::test
