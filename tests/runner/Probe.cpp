/*
 * Sets up what the runner's tests play against: the component classes, the input names they read,
 * a class-wide counter and a scene library on disk. Describe publishes fields and handlers under
 * the names that scripts use, as in "call Probe.Break". Add feeds both the component's own count
 * and the class-wide one, while OnFrame samples input and repeats the fault once KeepBreaking has
 * been called.
 */
#include "Probe.h"

#include "PointerProbe.h"
#include "platform/engine/input/TouchInput.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/ClassWideValues.h"
#include "platform/runtime/PerWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "runner/GameInputNames.h"

namespace cb::test {

CB_DEFINE_COMPONENT(Probe)

void Probe::Describe(ClassBuilder<Probe>& b) {
  b.Field("count", &Probe::count)
      .Field("label", &Probe::label)
      .Field("target", &Probe::target)
      .Field("targets", &Probe::targets)
      .Field("peer", &Probe::peer)
      .Field("missing", &Probe::missing)
      .Field("entered", &Probe::entered)
      .Field("fired", &Probe::fired)
      .Field("steer", &Probe::steer)
      .Field("startCount", &Probe::startCount)
      .Field("reloadAtStart", &Probe::reloadAtStart);
  b.Method("Add", &Probe::Add)
      .Method("Bump", &Probe::Bump)
      .Method("LoadNext", &Probe::LoadNext)
      .Method("Reveal", &Probe::Reveal)
      .Method("RevealLater", &Probe::RevealLater)
      .Method("Break", &Probe::Break)
      .Method("KeepBreaking", &Probe::KeepBreaking)
      .Method("Freeze", &Probe::Freeze)
      .Method("Mute", &Probe::Mute)
      .Method("Link", &Probe::Link)
      .Method("Click", &Probe::Click);
}

namespace {
// Kept per world, so adds made in one run do not show in the next one.
thread_local PerWorld<int> probeAdds;
}

void Probe::Add(int n) {
  count += n;
  probeAdds = probeAdds.Get() + 1;
  world().Log("added " + std::to_string(n));
}

void Probe::OnFrame() {
  // Without an input service, fired and steer keep their old values, but the breaking check below
  // still runs.
  if (TouchInput* input = world().FindService<TouchInput>()) {
    if (input->GetButtonDown("Fire")) ++fired;
    steer = input->GetAxis("Horizontal");
  }
  if (breaking) Break();
}

std::shared_ptr<const SceneLibrary> RunnerFixtureScenes(const std::string& directory) {
  ClassRegistry::Global().Add<Probe>();
  ClassRegistry::Global().Add<PointerProbe>();
  GameInputNames::Add({InputKind::Button, "Probe", "Fire", ""});
  GameInputNames::Add({InputKind::Axis, "Probe", "Horizontal", ""});
  GameInputNames::Add({InputKind::Axis, "PointerProbe", "Mouse X", ""});
  // The lambda reads the counter when asked, not at registration, so it reports the current value.
  ClassWideValues::Register("Probe.Adds", [] { return std::to_string(probeAdds.Get()); });
  return std::make_shared<SceneLibrary>(std::string(CELLBREAK_SOURCE_DIR) + "/tests/runner/fixtures/" + directory);
}

}  // namespace cb::test
