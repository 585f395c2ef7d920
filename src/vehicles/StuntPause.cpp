/*
 * Pause and Resume set the same three things to opposite states, so repeating either changes
 * nothing. Resume sets the time scale to 1, not to the value it had before the pause.
 */
#include "vehicles/StuntPause.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(StuntPause)

void StuntPause::Describe(ClassBuilder<StuntPause>& b) {
  b.Field("panel", &StuntPause::panel).Field("dashboard", &StuntPause::dashboard);
  b.Method("Pause", &StuntPause::Pause).Method("Resume", &StuntPause::Resume);
}

void StuntPause::Pause() {
  world().SetTimeScale(0.0f);
  Req(panel).SetActive(true);
  Req(dashboard).SetActive(false);
}

void StuntPause::Resume() {
  world().SetTimeScale(1.0f);
  Req(panel).SetActive(false);
  Req(dashboard).SetActive(true);
}

}  // namespace cb
