/*
 * Reads the stored level once, at the first frame, and starts at most one timed sequence for it.
 * Each sequence is a coroutine that switches wired actors between its waits. It ends by calling
 * the running level manager or level events, so these must be up by the time its last wait is
 * over.
 */
#include "prison_campaign/CutsceneManager.h"

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb {

CB_DEFINE_COMPONENT(CutsceneManager)

void CutsceneManager::Describe(ClassBuilder<CutsceneManager>& b) {
  using C = CutsceneManager;
  b.Field("policeobjects", &C::policeobjects).Field("phonecivilian", &C::phonecivilian);
  b.Field("girlpick", &C::girlpick).Field("girldoown", &C::girldoown);
  b.Method("pickgirl", &C::pickgirl);
}

void CutsceneManager::OnFirstFrame() {
  // A key that was never written reads 0 and falls to the default, so a fresh store starts no
  // cutscene.
  switch (world().Store().ReadInt(keys::kMyCurrentLevelFirst)) {
    case 1: StartSequence(CallScene()); break;
    case 2:
    case 10: StartSequence(FinishDemo()); break;
    case 9:
    case 7: StartSequence(escapeprion()); break;
    case 11: StartSequence(Accident()); break;
    case 12:
    case 14: StartSequence(FinishDemo2()); break;
    case 19: StartSequence(Playertomonster()); break;
    default: break;  // no cutscene of this director in other levels
  }
}

// The waits add up: the animator goes on after 4 seconds, policeobjects after 9, and the mission
// starts after 17.
Sequence CutsceneManager::CallScene() {
  co_await WaitSeconds{4.0};
  ReqComponent<Animator>(phonecivilian).SetEnabled(true);
  co_await WaitSeconds{5.0};
  Req(policeobjects).SetActive(true);
  co_await WaitSeconds{8.0};
  LevelManagerMasterFirst::Running().MissionStart();
}

Sequence CutsceneManager::FinishDemo() {
  co_await WaitSeconds{7.0};
  LevelManagerMasterFirst::Running().MissionStart();
}

Sequence CutsceneManager::escapeprion() {
  co_await WaitSeconds{3.0};
  Req(policeobjects).SetActive(true);
  co_await WaitSeconds{8.0};
  LevelManagerMasterFirst::Running().MissionStart();
}

Sequence CutsceneManager::Accident() {
  co_await WaitSeconds{7.0};
  Req(phonecivilian).SetActive(true);
  co_await WaitSeconds{0.5};
  Req(policeobjects).SetActive(true);
  co_await WaitSeconds{2.0};
  LevelManagerMasterFirst::Running().MissionStart();
}

Sequence CutsceneManager::FinishDemo2() {
  co_await WaitSeconds{4.0};
  LevelManagerMasterFirst::Running().MissionStart();
}

// Goes through LevelHandlers::Complete, which calls the manager's Success, 4 seconds after the
// sequence started. No MissionStart is called on this path.
Sequence CutsceneManager::Playertomonster() {
  co_await WaitSeconds{2.0};
  Req(policeobjects).SetActive(false);
  Req(phonecivilian).SetActive(true);
  co_await WaitSeconds{2.0};
  LevelHandlers::Running().Complete();
}

void CutsceneManager::pickgirl() {
  Req(girldoown).SetActive(false);
  Req(girlpick).SetActive(true);
}

}  // namespace cb
