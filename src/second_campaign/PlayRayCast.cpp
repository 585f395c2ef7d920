/*
 * Casts one ray per frame from its object and picks an action by the tag of what it hits. Doors
 * open either by playing a named animation or by enabling animators that were waiting. Opening and
 * OpeningLab do the same work on request, without a ray.
 */
#include "second_campaign/PlayRayCast.h"

#include "platform/engine/animation/Animator.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(PlayRayCast)

void PlayRayCast::Describe(ClassBuilder<PlayRayCast>& b) {
  using P = PlayRayCast;
  b.Field("layerMask", &P::layerMask)
      .Field("Door", &P::Door)
      .Field("btnopendoor", &P::btnopendoor)
      .Field("Labbtn", &P::Labbtn)
      .Field("CellDooorr", &P::CellDooorr)
      .Field("sensodoor", &P::sensodoor)
      .Field("labdoors", &P::labdoors);
  b.Method("Opening", &P::Opening).Method("OpeningLab", &P::OpeningLab);
}

void PlayRayCast::OnFrame() {
  const GameObject& self = gameObject();
  const auto hit = world().Service<PhysicsWorld>().Raycast(self.Position(), self.Forward(), kReach, layerMask);
  // With nothing in reach, door and button state stay as they were.
  if (!hit) return;
  const std::string& tag = hit->object->tag;
  if (tag == "HandOpen") {
    // Stored first, because Opening later acts on this same door.
    Door = hit->object;
    ReqComponent<Animator>(Door).Play("OpenDoor");
  } else if (tag == "SensorDoor") {
    ReqComponent<Animator>(sensodoor, 0).SetEnabled(true);
    ReqComponent<Animator>(sensodoor, 1).SetEnabled(true);
  } else if (tag == "LabGate") {
    OpeningLab();
  } else if (tag == "CellDoor") {
    ReqComponent<Animator>(CellDooorr).SetEnabled(true);
  } else {
    // Reached for a hit on the masked layer whose tag names no door.
    Req(btnopendoor).SetActive(false);
    world().Log("Did Hit");
  }
}

// Needs a door in Door, which OnFrame fills at the first "HandOpen" hit.
void PlayRayCast::Opening() { ReqComponent<Animator>(Door).Play("OpenDoor"); }

void PlayRayCast::OpeningLab() {
  ReqComponent<Animator>(labdoors, 0).SetEnabled(true);
  ReqComponent<Animator>(labdoors, 1).SetEnabled(true);
}

}  // namespace cb
