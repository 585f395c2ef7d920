#include "platform/TestComponents.h"

namespace cb::test {

CB_DEFINE_COMPONENT(Recorder)
CB_DEFINE_COMPONENT(Quiet)

Sequence Recorder::Steps() {
  Note("step1");
  co_await WaitSeconds{1.0};
  Note("step2");
  co_await WaitSeconds{1.0};
  Note("step3");
}

Sequence Recorder::Frames() {
  Note("frame1");
  co_await WaitFrame{};
  Note("frame2");
}

void RegisterTestComponents() {
  ClassRegistry::Global().Add<Recorder>();
  ClassRegistry::Global().Add<Quiet>();
}

}  // namespace cb::test
