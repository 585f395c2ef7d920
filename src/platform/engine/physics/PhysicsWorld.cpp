#include "platform/engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/navigation/WaypointFollower.h"
#include "platform/engine/physics/Collision.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/runtime/World.h"

namespace cb {

// ---------------------------------------------------------------------------
// Narrow phase

namespace {

using Kind = ColliderShape::Kind;

// Depth > 0: overlapping by that much; < 0: apart by at least that much.
struct Contact {
  float depth = -std::numeric_limits<float>::infinity();
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // from the first shape toward the second
  glm::vec3 point{0.0f};
};

bool BoundsOverlap(const ColliderShape& a, const ColliderShape& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

Contact SphereSphere(const ColliderShape& a, const ColliderShape& b) {
  Contact c;
  const glm::vec3 d = b.center - a.center;
  const float len = glm::length(d);
  c.normal = len > 1e-7f ? d / len : glm::vec3(0.0f, 1.0f, 0.0f);
  c.depth = a.radius + b.radius - len;
  c.point = a.center + c.normal * (a.radius - c.depth * 0.5f);
  return c;
}

// Sphere a against box b.
Contact SphereBox(const ColliderShape& a, const ColliderShape& b) {
  Contact c;
  const glm::vec3 local = glm::transpose(b.axes) * (a.center - b.center);
  const glm::vec3 clamped = glm::clamp(local, -b.half, b.half);
  if (clamped == local) {
    // The centre is inside the box: out through the nearest face.
    int axis = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
      const float room = b.half[k] - std::abs(local[k]);
      if (room < best) {
        best = room;
        axis = k;
      }
    }
    const float side = local[axis] >= 0.0f ? 1.0f : -1.0f;
    c.normal = -b.axes[axis] * side;
    c.depth = a.radius + best;
    glm::vec3 onFace = local;
    onFace[axis] = side * b.half[axis];
    c.point = b.center + b.axes * onFace;
    return c;
  }
  const glm::vec3 p = b.center + b.axes * clamped;
  const glm::vec3 d = p - a.center;
  const float len = glm::length(d);
  c.normal = len > 1e-7f ? d / len : glm::vec3(0.0f, 1.0f, 0.0f);
  c.depth = a.radius - len;
  c.point = p;
  return c;
}

// The centre of the box's vertices furthest along `dir` (a face, an edge or a corner).
glm::vec3 SupportFeature(const ColliderShape& box, const glm::vec3& dir) {
  glm::vec3 corners[8];
  float proj[8];
  float best = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local((i & 1 ? 1.0f : -1.0f) * box.half.x, (i & 2 ? 1.0f : -1.0f) * box.half.y,
                          (i & 4 ? 1.0f : -1.0f) * box.half.z);
    corners[i] = box.center + box.axes * local;
    proj[i] = glm::dot(corners[i], dir);
    best = std::max(best, proj[i]);
  }
  const float tolerance = 1e-3f * (1.0f + glm::length(box.half));
  glm::vec3 sum(0.0f);
  int count = 0;
  for (int i = 0; i < 8; ++i)
    if (proj[i] >= best - tolerance) {
      sum += corners[i];
      ++count;
    }
  return sum / static_cast<float>(count);
}

Contact BoxBox(const ColliderShape& a, const ColliderShape& b) {
  Contact c;
  const glm::vec3 t = b.center - a.center;
  float best = std::numeric_limits<float>::infinity();
  glm::vec3 bestAxis(0.0f, 1.0f, 0.0f);
  bool bestIsFace = true;
  auto test = [&](glm::vec3 axis, bool face) {
    const float len = glm::length(axis);
    if (len < 1e-5f) return;  // parallel edges: covered by the face axes
    axis /= len;
    float ra = 0.0f, rb = 0.0f;
    for (int k = 0; k < 3; ++k) {
      ra += a.half[k] * std::abs(glm::dot(a.axes[k], axis));
      rb += b.half[k] * std::abs(glm::dot(b.axes[k], axis));
    }
    const float dist = glm::dot(t, axis);
    const float overlap = ra + rb - std::abs(dist);
    // Prefer face axes when an edge axis is barely better: resting boxes push out
    // along the face normal instead of jittering sideways.
    const bool better = face || !bestIsFace || overlap < 0.0f ? overlap < best : overlap < best - 1e-3f;
    if (better) {
      best = overlap;
      bestAxis = dist >= 0.0f ? axis : -axis;
      bestIsFace = face;
    }
  };
  for (int k = 0; k < 3; ++k) test(a.axes[k], true);
  for (int k = 0; k < 3; ++k) test(b.axes[k], true);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) test(glm::cross(a.axes[i], b.axes[j]), false);
  c.depth = best;
  c.normal = bestAxis;
  // The contact point: whichever touching feature lies in (or nearest) the other box.
  const glm::vec3 fa = SupportFeature(a, c.normal);
  const glm::vec3 qa = ClosestPointOnShape(b, fa);
  const glm::vec3 fb = SupportFeature(b, -c.normal);
  const glm::vec3 qb = ClosestPointOnShape(a, fb);
  c.point = glm::length(fa - qa) <= glm::length(fb - qb) ? qa : qb;
  return c;
}

Contact Overlap(const ColliderShape& a, const ColliderShape& b) {
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) return SphereSphere(a, b);
  if (a.kind == Kind::Sphere) return SphereBox(a, b);
  if (b.kind == Kind::Sphere) {
    Contact c = SphereBox(b, a);
    c.normal = -c.normal;
    return c;
  }
  return BoxBox(a, b);
}

// The entry distance of a ray (unit direction) into the shape, within maxDistance.
// A ray starting inside the shape does not hit it.
bool RayShape(const ColliderShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& t,
              glm::vec3& normal) {
  if (s.kind == Kind::Sphere) {
    const glm::vec3 m = origin - s.center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - s.radius * s.radius;
    if (c < 0.0f || b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxDistance) return false;
    normal = s.radius > 0.0f ? (origin + dir * t - s.center) / s.radius : -dir;
    return true;
  }
  const glm::mat3 inv = glm::transpose(s.axes);
  const glm::vec3 o = inv * (origin - s.center);
  const glm::vec3 d = inv * dir;
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) {
      if (std::abs(o[k]) > s.half[k]) return false;
      continue;
    }
    float t1 = (-s.half[k] - o[k]) / d[k];
    float t2 = (s.half[k] - o[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      enterAxis = k;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (enterAxis < 0 || tmin < 0.0f || tmin > maxDistance) return false;
  t = tmin;
  normal = s.axes[enterAxis] * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

bool InMask(const Collider& c, int layerMask) {
  const int layer = c.layer();
  if (layer < 0 || layer > 31) return false;
  return (static_cast<std::uint32_t>(layerMask) >> layer) & 1u;
}

constexpr int kCoordLimit = 1 << 20;
constexpr std::int64_t kMaxCellsPerCollider = 64;

}  // namespace

// ---------------------------------------------------------------------------
// The broad phase: a hashed uniform grid. Colliders that would cover many cells
// (floors, long walls) are kept apart and checked against everything.

struct PhysicsWorld::Grid {
  float cell = 1.0f;
  float inv = 1.0f;
  std::vector<glm::ivec3> lo, hi;
  std::vector<char> big;
  std::vector<int> bigList;
  std::vector<std::uint32_t> offsets;
  std::vector<int> items;
  std::uint32_t mask = 0;

  int Coord(float x) const {
    const float c = std::floor(x * inv);
    if (!(c > -kCoordLimit)) return -kCoordLimit;  // also NaN
    if (c > kCoordLimit) return kCoordLimit;
    return static_cast<int>(c);
  }
  glm::ivec3 CellOf(const glm::vec3& p) const { return {Coord(p.x), Coord(p.y), Coord(p.z)}; }
  std::uint32_t Bucket(const glm::ivec3& c) const {
    return ((static_cast<std::uint32_t>(c.x) * 73856093u) ^ (static_cast<std::uint32_t>(c.y) * 19349663u) ^
            (static_cast<std::uint32_t>(c.z) * 83492791u)) &
           mask;
  }
  template <class F>
  void ForBucket(const glm::ivec3& c, F&& f) const {
    const std::uint32_t b = Bucket(c);
    for (std::uint32_t k = offsets[b]; k < offsets[b + 1]; ++k) f(items[k]);
  }

  void Build(const std::vector<ColliderShape>& shapes) {
    const std::size_t n = shapes.size();
    std::vector<float> extents(n);
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec3 e = shapes[i].max - shapes[i].min;
      extents[i] = std::max({e.x, e.y, e.z});
    }
    float median = 1.0f;
    if (n) {
      std::nth_element(extents.begin(), extents.begin() + n / 2, extents.end());
      median = extents[n / 2];
    }
    cell = std::clamp(std::isfinite(median) ? median * 2.0f : 1.0f, 0.25f, 1.0e4f);
    inv = 1.0f / cell;
    lo.resize(n);
    hi.resize(n);
    big.assign(n, 0);
    bigList.clear();
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      lo[i] = CellOf(shapes[i].min);
      hi[i] = CellOf(shapes[i].max);
      const glm::i64vec3 span = glm::i64vec3(hi[i]) - glm::i64vec3(lo[i]) + glm::i64vec3(1);
      const std::int64_t count = span.x * span.y * span.z;
      if (count > kMaxCellsPerCollider) {
        big[i] = 1;
        bigList.push_back(static_cast<int>(i));
      } else {
        total += count;
      }
    }
    std::uint32_t buckets = 16;
    while (buckets < 2 * total) buckets <<= 1;
    mask = buckets - 1;
    offsets.assign(buckets + 1, 0);
    auto forCells = [&](std::size_t i, auto&& f) {
      for (int x = lo[i].x; x <= hi[i].x; ++x)
        for (int y = lo[i].y; y <= hi[i].y; ++y)
          for (int z = lo[i].z; z <= hi[i].z; ++z) f(Bucket({x, y, z}));
    };
    for (std::size_t i = 0; i < n; ++i)
      if (!big[i]) forCells(i, [&](std::uint32_t b) { ++offsets[b + 1]; });
    for (std::uint32_t b = 0; b < buckets; ++b) offsets[b + 1] += offsets[b];
    items.resize(static_cast<std::size_t>(total));
    std::vector<std::uint32_t> cursor(offsets.begin(), offsets.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
      if (!big[i]) forCells(i, [&](std::uint32_t b) { items[cursor[b]++] = static_cast<int>(i); });
  }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : WorldService(world), grid_(std::make_unique<Grid>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& collider) {
  if (collider.physicsOrder_ != 0) return;
  collider.physicsOrder_ = nextOrder_++;
  colliders_.emplace_back(&collider);
  indexFresh_ = false;
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.registered_) return;
  body.registered_ = true;
  bodies_.emplace_back(&body);
}

void PhysicsWorld::Add(NavMeshAgent& agent) { agents_.emplace_back(&agent); }
void PhysicsWorld::Add(WaypointFollower& follower) { followers_.emplace_back(&follower); }

template <class T>
static void Prune(std::vector<Ref<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r.Get(); }), list.end());
}

void PhysicsWorld::BuildIndex() {
  Prune(colliders_);
  live_.clear();
  shapes_.clear();
  live_.reserve(colliders_.size());
  shapes_.reserve(colliders_.size());
  for (const Ref<Collider>& ref : colliders_) {
    Collider* c = ref.Get();
    live_.push_back(c);
    shapes_.push_back(c->WorldShape());
  }
  grid_->Build(shapes_);
  stamp_.assign(live_.size(), 0);
  stampNow_ = 0;
  indexFresh_ = true;
}

void PhysicsWorld::AssignBodies() {
  Prune(bodies_);
  stepBodies_.clear();
  for (const Ref<Rigidbody>& ref : bodies_) {
    Rigidbody* b = ref.Get();
    b->stepIndex_ = static_cast<int>(stepBodies_.size());
    stepBodies_.push_back(b);
  }
  bodyOf_.assign(live_.size(), -1);
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Rigidbody* b = live_[i]->attachedRigidbody();
    if (!b) continue;
    if (b->stepIndex_ < 0 || b->stepIndex_ >= static_cast<int>(stepBodies_.size()) || stepBodies_[b->stepIndex_] != b) {
      // A body the world has not met yet (its object was never active): it carries
      // its colliders all the same.
      Add(*b);
      b->stepIndex_ = static_cast<int>(stepBodies_.size());
      stepBodies_.push_back(b);
    }
    bodyOf_[i] = b->stepIndex_;
  }
  bodyColliders_.assign(stepBodies_.size(), {});
  for (std::size_t i = 0; i < live_.size(); ++i)
    if (bodyOf_[i] >= 0) bodyColliders_[bodyOf_[i]].push_back(static_cast<int>(i));
}

template <class F>
void PhysicsWorld::ForEachInBox(const glm::vec3& min, const glm::vec3& max, F&& f) {
  if (++stampNow_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stampNow_ = 1;
  }
  auto visit = [&](int i) {
    if (stamp_[i] == stampNow_) return;
    stamp_[i] = stampNow_;
    f(i);
  };
  const glm::ivec3 lo = grid_->CellOf(min), hi = grid_->CellOf(max);
  const glm::i64vec3 span = glm::i64vec3(hi) - glm::i64vec3(lo) + glm::i64vec3(1);
  if (span.x * span.y * span.z > static_cast<std::int64_t>(live_.size()) + 64) {
    for (std::size_t i = 0; i < live_.size(); ++i) visit(static_cast<int>(i));
    return;
  }
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) grid_->ForBucket({x, y, z}, visit);
  for (int i : grid_->bigList) visit(i);
}

// ---------------------------------------------------------------------------
// Queries

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask,
                                            bool hitTriggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance >= 0.0f)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  std::optional<RayHit> best;
  auto consider = [&](Collider* c, const ColliderShape& shape) {
    if (!c->Participates() || !InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) return;
    float t;
    glm::vec3 normal;
    const float limit = best ? best->distance : maxDistance;
    if (!RayShape(shape, origin, dir, limit, t, normal)) return;
    if (best && t >= best->distance) return;  // ties: the earlier collider wins
    best = RayHit{c, &c->gameObject(), origin + dir * t, normal, t};
  };

  if (colliders_.size() <= bruteForceLimit) {
    for (const Ref<Collider>& ref : colliders_)
      if (Collider* c = ref.Get()) consider(c, c->WorldShape());
    return best;
  }
  if (!indexFresh_) BuildIndex();

  auto visitAll = [&] {
    for (std::size_t i = 0; i < live_.size(); ++i)
      if (colliders_[i].Get()) consider(live_[i], shapes_[i]);
  };
  if (!std::isfinite(maxDistance) || maxDistance * grid_->inv * 3.0f > static_cast<float>(live_.size()) + 64.0f) {
    // A ray crossing more cells than there are colliders: testing them all is cheaper.
    visitAll();
    return best;
  }

  if (++stampNow_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stampNow_ = 1;
  }
  auto visit = [&](int i) {
    if (stamp_[i] == stampNow_) return;
    stamp_[i] = stampNow_;
    if (colliders_[i].Get()) consider(live_[i], shapes_[i]);
  };
  for (int i : grid_->bigList) visit(i);

  // Walk the cells along the ray (3D digital differential analyser). A collider
  // hit at distance t covers the cell holding the hit point, which the walk meets
  // at or before t, so the walk may stop once it passes the best hit.
  glm::ivec3 cell = grid_->CellOf(origin);
  glm::ivec3 step;
  glm::vec3 tMax, tDelta;
  for (int k = 0; k < 3; ++k) {
    if (dir[k] > 0.0f) {
      step[k] = 1;
      tMax[k] = ((static_cast<float>(cell[k]) + 1.0f) * grid_->cell - origin[k]) / dir[k];
      tDelta[k] = grid_->cell / dir[k];
    } else if (dir[k] < 0.0f) {
      step[k] = -1;
      tMax[k] = (static_cast<float>(cell[k]) * grid_->cell - origin[k]) / dir[k];
      tDelta[k] = -grid_->cell / dir[k];
    } else {
      step[k] = 0;
      tMax[k] = std::numeric_limits<float>::infinity();
      tDelta[k] = std::numeric_limits<float>::infinity();
    }
  }
  float t = 0.0f;
  for (int guard = 0; guard < kCoordLimit; ++guard) {
    if (t > (best ? best->distance : maxDistance)) break;
    grid_->ForBucket(cell, visit);
    const int axis = tMax.x <= tMax.y ? (tMax.x <= tMax.z ? 0 : 2) : (tMax.y <= tMax.z ? 1 : 2);
    t = tMax[axis];
    tMax[axis] += tDelta[axis];
    cell[axis] += step[axis];
  }
  return best;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, int layerMask, bool hitTriggers) {
  std::vector<Collider*> out;
  ColliderShape query;
  query.kind = Kind::Sphere;
  query.center = center;
  query.radius = std::abs(radius);
  query.min = center - glm::vec3(query.radius);
  query.max = center + glm::vec3(query.radius);
  auto consider = [&](Collider* c, const ColliderShape& shape) {
    if (!c->Participates() || !InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) return;
    if (!BoundsOverlap(query, shape) || Overlap(query, shape).depth < 0.0f) return;
    out.push_back(c);
  };
  if (colliders_.size() <= bruteForceLimit) {
    for (const Ref<Collider>& ref : colliders_)
      if (Collider* c = ref.Get()) consider(c, c->WorldShape());
    return out;
  }
  if (!indexFresh_) BuildIndex();
  std::vector<int> hits;
  ForEachInBox(query.min, query.max, [&](int i) {
    if (!colliders_[i].Get()) return;
    const std::size_t before = out.size();
    consider(live_[i], shapes_[i]);
    if (out.size() != before) hits.push_back(i);
  });
  std::sort(hits.begin(), hits.end());  // index order is creation order
  out.clear();
  for (int i : hits) out.push_back(live_[i]);
  return out;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::FindPairs(std::vector<Candidate>& out) {
  const std::size_t n = live_.size();
  std::vector<char> part(n);
  for (std::size_t i = 0; i < n; ++i) part[i] = live_[i]->Participates();
  auto relevant = [&](int i, int j) {
    if (bodyOf_[i] >= 0 && bodyOf_[i] == bodyOf_[j]) return false;  // parts of one body
    if (live_[i]->isTrigger || live_[j]->isTrigger) return true;
    return bodyOf_[i] >= 0 || bodyOf_[j] >= 0;  // two static solids never meet
  };
  const Grid& g = *grid_;
  for (std::size_t si = 0; si < n; ++si) {
    const int i = static_cast<int>(si);
    if (!part[i] || g.big[i]) continue;
    if (++stampNow_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      stampNow_ = 1;
    }
    for (int x = g.lo[i].x; x <= g.hi[i].x; ++x)
      for (int y = g.lo[i].y; y <= g.hi[i].y; ++y)
        for (int z = g.lo[i].z; z <= g.hi[i].z; ++z)
          g.ForBucket({x, y, z}, [&](int j) {
            if (j <= i || stamp_[j] == stampNow_) return;
            stamp_[j] = stampNow_;
            if (part[j] && BoundsOverlap(shapes_[i], shapes_[j]) && relevant(i, j)) out.push_back({i, j});
          });
  }
  for (int b : g.bigList) {
    if (!part[b]) continue;
    for (std::size_t sj = 0; sj < n; ++sj) {
      const int j = static_cast<int>(sj);
      if (j == b || !part[j] || (g.big[j] && j < b)) continue;
      if (BoundsOverlap(shapes_[b], shapes_[j]) && relevant(b, j)) out.push_back({std::min(b, j), std::max(b, j)});
    }
  }
}

void PhysicsWorld::MoveBody(int body, const glm::vec3& by) {
  GameObject& o = stepBodies_[body]->gameObject();
  o.SetPosition(o.Position() + by);
  for (int i : bodyColliders_[body]) shapes_[i].Translate(by);
}

void PhysicsWorld::PhysicsStep(double step) {
  const float dt = static_cast<float>(step);
  Prune(bodies_);
  for (std::size_t k = 0; k < bodies_.size(); ++k) {
    Rigidbody* b = bodies_[k].Get();
    if (b && b->gameObject().ActiveInHierarchy()) b->Integrate(gravity, dt);
  }

  BuildIndex();
  AssignBodies();
  std::vector<Candidate> candidates;
  FindPairs(candidates);

  auto dynamicAt = [&](int i) {
    const int b = bodyOf_[i];
    return b >= 0 && !stepBodies_[b]->isKinematic && stepBodies_[b]->gameObject().ActiveInHierarchy();
  };
  auto velocityAt = [&](int i) { return bodyOf_[i] >= 0 ? stepBodies_[bodyOf_[i]]->velocity : glm::vec3(0.0f); };

  std::vector<PairState> volumes, contacts;
  std::vector<Candidate> solid;
  for (const Candidate& p : candidates) {
    Collider* a = live_[p.i];
    Collider* b = live_[p.j];
    const Contact c = Overlap(shapes_[p.i], shapes_[p.j]);
    PairState s{a->physicsOrder_, b->physicsOrder_, Ref<Collider>(a), Ref<Collider>(b)};
    if (a->isTrigger || b->isTrigger) {
      if (c.depth >= 0.0f) volumes.push_back(s);
      continue;
    }
    if (c.depth >= -contactOffset) {
      s.point = c.point;
      s.normal = c.normal;
      s.velocityA = velocityAt(p.i);
      s.velocityB = velocityAt(p.j);
      contacts.push_back(s);
    }
    if (c.depth > 0.0f && (dynamicAt(p.i) || dynamicAt(p.j))) solid.push_back(p);
  }

  // Push dynamic bodies out of what they sank into and take away the velocity
  // that drives them in. A second pass settles bodies pushed into a neighbour.
  bool moved = false;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Candidate& p : solid) {
      const Contact c = Overlap(shapes_[p.i], shapes_[p.j]);
      if (c.depth <= 0.0f) continue;
      const bool di = dynamicAt(p.i), dj = dynamicAt(p.j);
      const float wi = di ? 1.0f / std::max(stepBodies_[bodyOf_[p.i]]->mass, 1e-7f) : 0.0f;
      const float wj = dj ? 1.0f / std::max(stepBodies_[bodyOf_[p.j]]->mass, 1e-7f) : 0.0f;
      const float sum = wi + wj;
      if (sum <= 0.0f) continue;
      if (di) MoveBody(bodyOf_[p.i], -c.normal * (c.depth * wi / sum));
      if (dj) MoveBody(bodyOf_[p.j], c.normal * (c.depth * wj / sum));
      moved = true;
      const glm::vec3 vi = velocityAt(p.i), vj = velocityAt(p.j);
      const float closing = glm::dot(vj - vi, c.normal);
      if (closing < 0.0f) {
        if (di) stepBodies_[bodyOf_[p.i]]->velocity += c.normal * (closing * wi / sum);
        if (dj) stepBodies_[bodyOf_[p.j]]->velocity -= c.normal * (closing * wj / sum);
      }
    }
  }
  if (moved) indexFresh_ = false;

  DispatchVolumes(volumes);
  DispatchContacts(contacts);
}

namespace {
bool KeyLess(std::uint64_t alo, std::uint64_t ahi, std::uint64_t blo, std::uint64_t bhi) {
  return alo != blo ? alo < blo : ahi < bhi;
}

// Runs a hook on every enabled component of `self`'s object, while both colliders live.
void Deliver(World& world, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, std::string_view hook,
             const std::function<void(Component&, Collider& self, Collider& other)>& call) {
  Collider* self = selfRef.Get();
  if (!self || !otherRef.Get()) return;
  std::vector<ComponentRef> targets;
  for (const auto& c : self->gameObject().Components()) targets.emplace_back(c.get());
  for (const ComponentRef& ref : targets) {
    Component* c = ref.Get();
    Collider* s = selfRef.Get();
    Collider* o = otherRef.Get();
    if (!s || !o)
      return;  // a hook destroyed one of them (the destroy waits for the frame's end, but a scene change does not)
    if (!c || !c->IsActiveAndEnabled()) continue;
    world.Guarded(*c, hook, [&] { call(*c, *s, *o); });
  }
}
}  // namespace

void PhysicsWorld::DispatchVolumes(std::vector<PairState>& current) {
  std::sort(current.begin(), current.end(),
            [](const PairState& x, const PairState& y) { return KeyLess(x.lo, x.hi, y.lo, y.hi); });
  enum class Event { Enter, Stay, Exit };
  struct Pending {
    Event event;
    Ref<Collider> a, b;
  };
  std::vector<Pending> events;
  std::size_t p = 0, c = 0;
  const std::vector<PairState>& previous = volumePairs_;
  while (p < previous.size() || c < current.size()) {
    if (c == current.size() ||
        (p < previous.size() && KeyLess(previous[p].lo, previous[p].hi, current[c].lo, current[c].hi))) {
      // Over. A destroyed side ends it silently; a disabled or deactivated one with an exit.
      if (previous[p].a.Get() && previous[p].b.Get()) events.push_back({Event::Exit, previous[p].a, previous[p].b});
      ++p;
    } else if (p == previous.size() || KeyLess(current[c].lo, current[c].hi, previous[p].lo, previous[p].hi)) {
      events.push_back({Event::Enter, current[c].a, current[c].b});
      ++c;
    } else {
      events.push_back({Event::Stay, current[c].a, current[c].b});
      ++p;
      ++c;
    }
  }
  volumePairs_ = std::move(current);

  for (const Pending& e : events) {
    switch (e.event) {
      case Event::Enter: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeEnter(other); };
        Deliver(world_, e.a, e.b, "OnVolumeEnter", call);
        Deliver(world_, e.b, e.a, "OnVolumeEnter", call);
        break;
      }
      case Event::Stay: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeStay(other); };
        Deliver(world_, e.a, e.b, "OnVolumeStay", call);
        Deliver(world_, e.b, e.a, "OnVolumeStay", call);
        break;
      }
      case Event::Exit: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeExit(other); };
        Deliver(world_, e.a, e.b, "OnVolumeExit", call);
        Deliver(world_, e.b, e.a, "OnVolumeExit", call);
        break;
      }
    }
  }
}

void PhysicsWorld::DispatchContacts(std::vector<PairState>& current) {
  std::sort(current.begin(), current.end(),
            [](const PairState& x, const PairState& y) { return KeyLess(x.lo, x.hi, y.lo, y.hi); });
  std::vector<PairState> begun;
  std::size_t p = 0;
  const std::vector<PairState>& previous = contactPairs_;
  for (const PairState& s : current) {
    while (p < previous.size() && KeyLess(previous[p].lo, previous[p].hi, s.lo, s.hi)) ++p;
    const bool known = p < previous.size() && previous[p].lo == s.lo && previous[p].hi == s.hi;
    if (!known) begun.push_back(s);
  }
  contactPairs_ = std::move(current);

  for (const PairState& s : begun) {
    Deliver(world_, s.a, s.b, "OnContact", [&](Component& c, Collider&, Collider& other) {
      c.OnContact(Collision{&other, &other.gameObject(), s.point, -s.normal, s.velocityA - s.velocityB});
    });
    Deliver(world_, s.b, s.a, "OnContact", [&](Component& c, Collider&, Collider& other) {
      c.OnContact(Collision{&other, &other.gameObject(), s.point, s.normal, s.velocityB - s.velocityA});
    });
  }
}

// ---------------------------------------------------------------------------
// Frame work: agents and path followers move after every OnFrame.

void PhysicsWorld::Frame(double delta) {
  const float dt = static_cast<float>(delta);
  Prune(agents_);
  for (std::size_t k = 0; k < agents_.size(); ++k)
    if (NavMeshAgent* a = agents_[k].Get()) world_.Guarded(*a, "NavMeshAgent", [&] { a->Advance(dt); });
  Prune(followers_);
  for (std::size_t k = 0; k < followers_.size(); ++k)
    if (WaypointFollower* f = followers_[k].Get()) world_.Guarded(*f, "WaypointFollower", [&] { f->Advance(dt); });
  indexFresh_ = false;
}

void PhysicsWorld::SceneUnloaded() {
  colliders_.clear();
  bodies_.clear();
  agents_.clear();
  followers_.clear();
  live_.clear();
  shapes_.clear();
  bodyOf_.clear();
  stepBodies_.clear();
  bodyColliders_.clear();
  volumePairs_.clear();
  contactPairs_.clear();
  indexFresh_ = false;
}

}  // namespace cb
