/*
 * Plays the "MainGateleft" animation on an object tagged "MainGate" when this component's volume
 * meets it, and ignores all other objects.
 */
#include "second_campaign/MainGatevan.h"

#include "platform/engine/animation/Animator.h"
#include "platform/engine/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(MainGatevan)

void MainGatevan::Describe(ClassBuilder<MainGatevan>&) {}

void MainGatevan::OnVolumeEnter(Collider& other) {
  GameObject& gate = other.gameObject();
  if (gate.tag != "MainGate") return;
  auto* animator = gate.GetComponent<Animator>();
  // The tag promises an Animator, so a gate without one is reported with its path.
  if (!animator) throw SceneDataFault("MainGate", gate.Path() + " is tagged \"MainGate\" but has no Animator");
  animator->Play("MainGateleft");
}

}  // namespace cb
