#pragma once
// The path follower: while enabled, moves its object along `points` in order at
// `speed`, once per frame after every OnFrame; at the last point it stops
// (Finished) or, with `loop`, starts over from the first. With `rotate` the object
// faces its way.
#include <cstddef>
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class WaypointFollower : public Component {
  CB_COMPONENT(WaypointFollower)
 public:
  std::vector<ObjectRef> points;
  float speed = 10.0f;
  bool loop = false;
  bool rotate = true;

  // The last point was reached (never with `loop`).
  bool Finished() const { return finished_; }
  // The index in `points` of the point being driven to.
  std::size_t CurrentPoint() const { return next_; }
  // Starts the path again from its first point.
  void Restart();

  void OnCreated() override;

  static void Describe(ClassBuilder<WaypointFollower>& b);

 private:
  friend class PhysicsWorld;
  void Advance(float delta);  // one frame's move, by the physics world

  std::size_t next_ = 0;
  bool finished_ = false;
};

}  // namespace cb
