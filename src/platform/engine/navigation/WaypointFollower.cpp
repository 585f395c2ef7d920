/*
 * Moves an object along a list of points, spending a distance budget of speed times delta each
 * frame. A step can pass several points, so corners cost no time, and the position and heading are
 * applied once at the end. The physics world, where the follower registers on creation, drives the
 * steps.
 */
#include "platform/engine/navigation/WaypointFollower.h"

#include <glm/glm.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(WaypointFollower)

void WaypointFollower::Describe(ClassBuilder<WaypointFollower>& b) {
  b.Field("points", &WaypointFollower::points)
      .Field("speed", &WaypointFollower::speed)
      .Field("loop", &WaypointFollower::loop)
      .Field("rotate", &WaypointFollower::rotate);
  b.Method("Restart", &WaypointFollower::Restart);
}

// The object is not moved back: it walks from where it stands to the first point.
void WaypointFollower::Restart() {
  next_ = 0;
  finished_ = false;
}

void WaypointFollower::OnCreated() { world().Service<PhysicsWorld>().Add(*this); }

void WaypointFollower::Advance(float delta) {
  if (finished_ || delta <= 0.0f || !IsActiveAndEnabled()) return;
  GameObject& o = gameObject();
  glm::vec3 position = o.Position();
  float budget = std::max(speed, 0.0f) * delta;
  glm::vec3 heading(0.0f);
  // Points on top of each other cost no distance; the bound keeps a looping path
  // of coincident points from spinning forever.
  for (std::size_t guard = 0; guard <= 2 * points.size() + 1; ++guard) {
    if (next_ >= points.size()) {
      if (loop && !points.empty()) {
        next_ = 0;
      } else {
        finished_ = true;
        break;
      }
    }
    GameObject* target = points[next_].Get();
    if (!target) {
      // An empty entry is a scene-data fault: reported, and the path goes on past it.
      world().Guarded(*this, "WaypointFollower", [&] { Req(points, next_); });
      ++next_;
      continue;
    }
    const glm::vec3 to = target->Position() - position;
    const float distance = glm::length(to);
    // Keeps the previous heading when already on the point, which avoids a division by zero.
    if (distance > 0.0f) heading = to / distance;
    if (distance <= budget) {
      position = target->Position();
      // With a budget of 2 and a point 0.5 away, 1.5 is left for the way to the next point.
      budget -= distance;
      ++next_;
      if (budget <= 0.0f) {
        // Ends the path in the frame that reaches the last point, even with no budget left for
        // another pass.
        if (next_ >= points.size() && !loop) finished_ = true;
        break;
      }
      continue;
    }
    position += heading * budget;
    break;
  }
  o.SetPosition(position);
  if (rotate && glm::dot(heading, heading) > 0.0f) o.SetRotation(LookRotation(heading));
}

}  // namespace cb
