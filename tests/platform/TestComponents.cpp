/*
 * Describes Recorder to the reflection system, defines its two coroutines and adds both test
 * components to the global registry.
 */
#include "platform/TestComponents.h"

#include "platform/reflect/ClassBuilder.h"

namespace cb::test {

CB_DEFINE_COMPONENT(Recorder)
CB_DEFINE_COMPONENT(Quiet)

void Recorder::Describe(ClassBuilder<Recorder>& b) {
  b.Field("label", &Recorder::label)
      .Field("count", &Recorder::count)
      .Field("speed", &Recorder::speed)
      .Field("flag", &Recorder::flag)
      .Field("target", &Recorder::target)
      .Field("peer", &Recorder::peer)
      .Field("list", &Recorder::list)
      .Field("numbers", &Recorder::numbers);
  // The casts pick one overload each, because &Recorder::Ping alone is ambiguous.
  b.Method("Ping", static_cast<void (Recorder::*)()>(&Recorder::Ping))
      .Method("Ping", static_cast<void (Recorder::*)(int)>(&Recorder::Ping))
      .Method("Add", &Recorder::Add)
      .Method("NeedTarget", &Recorder::NeedTarget)
      .Method("NeedEntry", &Recorder::NeedEntry)
      .Method("Steps", &Recorder::Steps);
}

// With the default label the log gets r.step1 first, r.step2 after a wait of 1 s and r.step3 after
// one more second.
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
