#pragma once
// A small component for the runner's tests: handlers that do one visible thing
// each (count, log, load, show, break), and reference fields of every shape.
#include <string>
#include <vector>

#include "platform/runtime/World.h"

namespace cb::test {

class Probe : public Component {
  CB_COMPONENT(Probe)
 public:
  int count = 0;
  std::string label = "probe";
  ObjectRef target;
  std::vector<ObjectRef> targets;
  Ref<Probe> peer;
  ObjectRef missing;           // left empty by the scenes: Break() needs it
  int entered = 0;             // volume enters seen
  int fired = 0;               // frames the "Fire" touch button went down in
  float steer = 0;             // the "Horizontal" touch axis at the last frame
  bool breaking = false;       // Break() on every frame
  int startCount = -1;         // what the first frame sets count to, as a screen sets itself up (-1: left)
  bool reloadAtStart = false;  // the first frame loads the scene again

  void OnVolumeEnter(Collider&) override { ++entered; }
  void OnFirstFrame() override {
    if (startCount >= 0) count = startCount;
    if (reloadAtStart) world().LoadScene(world().SceneName());
  }
  void OnFrame() override;

  void Add(int n);
  void Bump() { ++count; }
  void LoadNext() { world().LoadScene("Second"); }
  void Reveal() { Req(target).SetActive(true); }
  void RevealLater() { ScheduleCall("Reveal", 2.0); }
  void Break() { Req(missing).SetActive(false); }
  void KeepBreaking() { breaking = true; }
  void Freeze() { world().SetTimeScale(0.0f); }
  void Mute() { world().SetListenerVolume(0.0f); }
  void Link() { world().Trace(TraceKind::Url, "https://example.org/privacy"); }
  void Click() { world().Trace(TraceKind::Sound, "click"); }

  static void Describe(ClassBuilder<Probe>& b);
};

// Registers Probe (once) and returns the fixture scenes of the runner's tests.
std::shared_ptr<const SceneLibrary> RunnerFixtureScenes(const std::string& directory = "basic");

}  // namespace cb::test
