/*
 * Finds the ground under a wheel by casting a ray and derives the wheel's rpm from the car's
 * speed. Probe first looks up the hierarchy for the car's Rigidbody, whose object marks the
 * subtree that does not count as ground. The results stay in the members until the next Probe;
 * deactivation clears only the grounded flag.
 */
#include "platform/packages/vehicle/WheelCollider.h"

#include <glm/geometric.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(WheelCollider)

void WheelCollider::Describe(ClassBuilder<WheelCollider>& b) {
  b.Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("groundMask", &WheelCollider::groundMask);
}

namespace {

bool IsWithin(const GameObject* object, const GameObject* root) {
  for (const GameObject* o = object; o; o = o->Parent())
    if (o == root) return true;
  return false;
}

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

Rigidbody* WheelCollider::AttachedBody() const {
  for (GameObject* o = &gameObject(); o; o = o->Parent())
    if (auto* body = o->GetComponent<Rigidbody>()) return body;
  return nullptr;
}

void WheelCollider::Probe() {
  Rigidbody* body = AttachedBody();
  // The car's own colliders are not ground: cast past them.
  const GameObject* car = body ? &body->gameObject() : &gameObject();
  const glm::vec3 down = -gameObject().Up();
  glm::vec3 origin = gameObject().Position();
  float remaining = radius + suspensionDistance;
  grounded_ = false;
  groundObject_.Reset();
  auto& physics = world().Service<PhysicsWorld>();
  // Each hit on the car itself uses up one of eight casts; if none finds other ground, the wheel
  // counts as airborne.
  for (int tries = 0; tries < 8 && remaining > 0.0f; ++tries) {
    const auto hit = physics.Raycast(origin, down, remaining, groundMask, /*hitTriggers=*/false);
    if (!hit) break;
    if (!IsWithin(hit->object, car)) {
      grounded_ = true;
      groundPoint_ = hit->point;
      groundObject_ = hit->object;
      break;
    }
    // The extra millimetre starts the next cast beyond the surface just hit, and taking it off
    // `remaining` keeps the total reach unchanged.
    const float advance = hit->distance + 1e-3f;
    origin += down * advance;
    remaining -= advance;
  }
  if (grounded_ && body && radius > 0.0f) {
    const float rolling = glm::dot(body->velocity, gameObject().Forward());
    // At 10 m/s with radius 0.4: 10 / 2.513 * 60, about 239 rpm; rolling backwards gives a
    // negative value. In the air the last value is kept.
    rpm_ = rolling / (kTwoPi * radius) * 60.0f;
  }
}

}  // namespace cb
