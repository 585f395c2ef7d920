/*
 * Runs a kidnapping cutscene and hands over to the mission. On some levels a timer set on the
 * first frame starts the mission; NextBtn starts it directly. GirlDown begins the timed scene in
 * FadeSequence, which ends by opening the conversation panel, and Skipkidnaping cuts that scene
 * short and reaches the same panel through startconv.
 */
#include "second_campaign/KidnapGirl.h"

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/WaypointFollower.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

CB_DEFINE_COMPONENT(KidnapGirl)

void KidnapGirl::Describe(ClassBuilder<KidnapGirl>& b) {
  using K = KidnapGirl;
  b.Field("policehit", &K::policehit)
      .Field("girl", &K::girl)
      .Field("girlpick", &K::girlpick)
      .Field("policevan", &K::policevan)
      .Field("img", &K::img)
      .Field("maincam", &K::maincam)
      .Field("seconthing", &K::seconthing)
      .Field("conver", &K::conver)
      .Field("slowrunboy", &K::slowrunboy)
      .Field("convepanel", &K::convepanel)
      .Field("olddoc", &K::olddoc)
      .Field("newdoc", &K::newdoc)
      .Field("SkipButton", &K::SkipButton)
      .Field("skipall", &K::skipall);
  b.Method("NextBtnclip", &K::NextBtnclip)
      .Method("NextBtn", &K::NextBtn)
      .Method("GirlDown", &K::GirlDown)
      .Method("Skipkidnaping", &K::Skipkidnaping)
      .Method("startconv", &K::startconv)
      .Method("pickGirl", &K::pickGirl)
      .Method("changeDoct", &K::changeDoct)
      .Method("FadeSequence", &K::FadeSequence);
}

namespace {
constexpr double kFirstCut = 8.0;
constexpr double kSecondCut = 8.0;
constexpr double kConversation = 3.0;
}  // namespace

// Seconds before the mission starts by itself, by level; -1 means no timer. Level 11 gives 12.0,
// so NextBtnclip is scheduled 12 seconds after the first frame, while level 25 falls to the
// default and schedules nothing.
double KidnapGirl::HandOverDelay(int level) {
  switch (level) {
    case 10:
    case 15:
    case 21:
    case 22:
    case 23:
    case 26: return 8.0;
    case 11: return 12.0;
    case 12:
    case 19:
    case 20: return 10.0;
    case 24: return 5.0;
    default: return -1.0;
  }
}

void KidnapGirl::OnFirstFrame() {
  const double delay = HandOverDelay(world().Store().ReadInt(keys::kMyCurrentLevel));
  if (delay >= 0.0) ScheduleCall(&KidnapGirl::NextBtnclip, delay);
}

void KidnapGirl::OnVolumeEnter(Collider& other) {
  if (other.gameObject().tag == "KidnapGirl") ReqComponent<Animator>(policehit).Play("hit");
}

// skipall works as a one-time latch: the first call sets it and starts the mission, later calls
// return at once. If it is already true when the timer fires, the timer does nothing.
void KidnapGirl::NextBtnclip() {
  if (skipall) return;
  skipall = true;
  LevelManagerMaster::Running().MissionStart();
}

void KidnapGirl::NextBtn() { LevelManagerMaster::Running().MissionStart(); }

// The collider goes off before the van starts following its waypoints and the timed scene begins.
void KidnapGirl::GirlDown() {
  ReqComponent<Animator>(girl).Play("Fall");
  auto* box = gameObject().GetComponent<BoxCollider>();
  if (!box) throw SceneDataFault("BoxCollider", gameObject().Path() + " has no BoxCollider to switch off");
  box->SetEnabled(false);
  ReqComponent<WaypointFollower>(policevan).SetEnabled(true);
  StartSequence(FadeSequence());
}

// The waits add up: the view changes at 8 seconds, the conversation object appears at 16, and the
// panel opens at 19.
Sequence KidnapGirl::FadeSequence() {
  co_await WaitSeconds{kFirstCut};
  Req(img).SetActive(true);
  Req(maincam).SetActive(false);
  Req(seconthing).SetActive(true);
  co_await WaitSeconds{kSecondCut};
  Req(img).SetActive(true);
  Req(conver).SetActive(true);
  Req(seconthing).SetActive(false);
  co_await WaitSeconds{kConversation};
  ReqComponent<Animator>(slowrunboy).Play("BriefIdle");
  Req(SkipButton).SetActive(false);
  Req(convepanel).SetActive(true);
}

void KidnapGirl::Skipkidnaping() {
  // Stopping the sequence first keeps its remaining steps from running later and switching objects
  // again behind the skipped scene.
  StopAllSequences();
  Req(img).SetActive(true);
  Req(conver).SetActive(true);
  Req(seconthing).SetActive(false);
  // The same 3 second pause as in the full scene comes before the panel opens.
  ScheduleCall(&KidnapGirl::startconv, kConversation);
}

void KidnapGirl::startconv() {
  ReqComponent<Animator>(slowrunboy).Play("BriefIdle");
  Req(convepanel).SetActive(true);
}

void KidnapGirl::pickGirl() {
  Req(girl).SetActive(false);
  Req(girlpick).SetActive(true);
}

void KidnapGirl::changeDoct() {
  Req(olddoc).SetActive(false);
  Req(newdoc).SetActive(true);
}

}  // namespace cb
