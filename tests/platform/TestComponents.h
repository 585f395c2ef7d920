#pragma once
// Small components for the runtime's tests: they record what the world calls.
#include <string>
#include <vector>

#include "platform/runtime/World.h"

namespace cb::test {

// Every hook call, as "Name.Hook", in order.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public Component {
  CB_COMPONENT(Recorder)
 public:
  std::string label = "r";
  int count = 0;
  float speed = 1.5f;
  bool flag = false;
  ObjectRef target;
  Ref<Recorder> peer;
  std::vector<ObjectRef> list;
  std::vector<int> numbers;

  void OnCreated() override { Note("OnCreated"); }
  void OnActivated() override { Note("OnActivated"); }
  void OnDeactivated() override { Note("OnDeactivated"); }
  void OnFirstFrame() override { Note("OnFirstFrame"); }
  void OnFrame() override { Note("OnFrame"); }
  void OnAfterFrame() override { Note("OnAfterFrame"); }
  void OnPhysicsStep() override { Note("OnPhysicsStep"); }

  void Ping() { Note("Ping"); }
  void Ping(int n) { Note("Ping " + std::to_string(n)); }
  void Add(int n) { count += n; }
  void NeedTarget() { Req(target).SetActive(false); }
  void NeedEntry() { Req(list, 3); }
  Sequence Steps();
  Sequence Frames();

  void Note(const std::string& hook) { Calls().push_back(label + "." + hook); }

  static void Describe(ClassBuilder<Recorder>& b);
};

// Only notes hooks that the frame order test is about.
class Quiet : public Component {
  CB_COMPONENT(Quiet)
};

void RegisterTestComponents();

}  // namespace cb::test
