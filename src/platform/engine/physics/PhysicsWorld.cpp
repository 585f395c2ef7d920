#include "platform/engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <span>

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

// Without needPoint only the depth and normal are found.
Contact BoxBox(const ColliderShape& a, const ColliderShape& b, bool needPoint) {
  Contact c;
  const glm::vec3 t = b.center - a.center;
  float best = std::numeric_limits<float>::infinity();
  glm::vec3 bestAxis(0.0f, 1.0f, 0.0f);
  bool bestIsFace = true;
  auto test = [&](glm::vec3 axis, bool face) __attribute__((always_inline)) {
    const float len = glm::length(axis);
    if (len < 1e-5f) return;  // parallel edges: covered by the face axes
    axis /= len;
    // The box's reach along the axis (the half sizes named, not indexed: a loop over
    // them was left as a loop with a branch per index).
    auto reach = [&](const ColliderShape& box) {
      float r = 0.0f;
      r += box.half.x * std::abs(glm::dot(box.axes[0], axis));
      r += box.half.y * std::abs(glm::dot(box.axes[1], axis));
      r += box.half.z * std::abs(glm::dot(box.axes[2], axis));
      return r;
    };
    const float ra = reach(a), rb = reach(b);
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
  if (!needPoint) return c;
  // The contact point: whichever touching feature lies in (or nearest) the other box.
  const glm::vec3 fa = SupportFeature(a, c.normal);
  const glm::vec3 qa = ClosestPointOnShape(b, fa);
  const glm::vec3 fb = SupportFeature(b, -c.normal);
  const glm::vec3 qb = ClosestPointOnShape(a, fb);
  c.point = glm::length(fa - qa) <= glm::length(fb - qb) ? qa : qb;
  return c;
}

Contact Overlap(const ColliderShape& a, const ColliderShape& b, bool needPoint = true) {
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) return SphereSphere(a, b);
  if (a.kind == Kind::Sphere) return SphereBox(a, b);
  if (b.kind == Kind::Sphere) {
    Contact c = SphereBox(b, a);
    c.normal = -c.normal;
    return c;
  }
  return BoxBox(a, b, needPoint);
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
    if (!(disc >= 0.0f)) return false;  // also NaN, from a sphere at a place that is not finite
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
// Up to this many colliders the step sweeps them along x instead of filling the
// step grid's buckets.
constexpr std::size_t kSweepUpTo = 64;
constexpr std::int64_t kMaxCellsPerCollider = 64;

// The cell of a point in a grid of cells 1 / inv wide, each coordinate clamped
// (NaN to the lowest) so that far or broken placements stay countable.
int CellCoord(float x, float inv) {
  const float c = std::floor(x * inv);
  if (!(c > -kCoordLimit)) return -kCoordLimit;  // also NaN
  if (c > kCoordLimit) return kCoordLimit;
  return static_cast<int>(c);
}
// Well within the clamped range the floor, which is slow, is the truncation made
// one less below zero.
glm::ivec3 CellAt(const glm::vec3& p, float inv) {
  const glm::vec3 scaled = p * inv;
  const float near = static_cast<float>(kCoordLimit);
  if (!(std::abs(scaled.x) < near && std::abs(scaled.y) < near && std::abs(scaled.z) < near))
    return {CellCoord(p.x, inv), CellCoord(p.y, inv), CellCoord(p.z, inv)};
  const glm::ivec3 cut(scaled);
  return cut - glm::ivec3(glm::lessThan(scaled, glm::vec3(cut)));
}
// The cells from lo to hi. Bounds that are not finite reach the clamped range's
// ends, whose cube would overflow: the count then saturates.
std::int64_t CellsBetween(const glm::ivec3& lo, const glm::ivec3& hi) {
  const glm::i64vec3 span = glm::max(glm::i64vec3(hi) - glm::i64vec3(lo) + glm::i64vec3(1), glm::i64vec3(0));
  std::int64_t count;
  if (__builtin_mul_overflow(span.x * span.y, span.z, &count)) return std::numeric_limits<std::int64_t>::max();
  return count;
}
// A cell's bucket among mask + 1 (a power of two).
std::uint32_t BucketOf(const glm::ivec3& c, std::uint32_t mask) {
  return ((static_cast<std::uint32_t>(c.x) * 73856093u) ^ (static_cast<std::uint32_t>(c.y) * 19349663u) ^
          (static_cast<std::uint32_t>(c.z) * 83492791u)) &
         mask;
}

bool KeyLess(std::uint64_t alo, std::uint64_t ahi, std::uint64_t blo, std::uint64_t bhi) {
  return alo != blo ? alo < blo : ahi < bhi;
}

}  // namespace

// A solid pair that sank in, with its contact as last found and the push count
// then: while neither side has been pushed since, the contact still holds.
struct PhysicsWorld::Solid {
  Candidate pair;
  Contact contact;
  std::uint32_t at = 0;
};

// A pair's overlap as found at a step, with both colliders' counts of shape
// changes then: while neither changed, the overlap is the same.
struct PhysicsWorld::KnownOverlap {
  std::uint64_t lo = 0, hi = 0;
  std::uint32_t changesLo = 0, changesHi = 0;
  bool withPoint = false;
  Contact contact;
};

// ---------------------------------------------------------------------------
// The step grid: a hashed uniform grid chosen afresh at every step, that fixes
// the order in which the step takes its pairs (and so pushes bodies apart): the
// cells of each collider in turn, each bucket in creation order. With few
// colliders only the cells and the bucket count are computed (see FindPairs).
// Colliders that would cover many cells (floors, long walls) are kept apart and
// checked against everything, after the others.

struct PhysicsWorld::Grid {
  float cell = 1.0f;
  float inv = 1.0f;
  std::vector<glm::ivec3> lo, hi;
  std::vector<char> big;
  std::vector<int> bigList;
  std::uint32_t mask = 0;
  // The buckets' contents, filled only for many colliders (see FindPairs).
  std::vector<std::uint32_t> offsets;
  std::vector<int> items;
  std::vector<std::uint32_t> cursor;  // Build's scratch
  // What Build found for each shape's bounds last time: most shapes keep theirs
  // from step to step.
  std::vector<glm::vec3> seenMin, seenMax;
  std::vector<float> extents;       // by shape: its bounds' greatest extent
  std::vector<int> byExtent;        // the shapes by extent, as sorted at the last Build
  std::vector<float> scratch;       // for the median when an extent is not a number
  std::vector<char> moved;          // by shape: its bounds changed at this Build
  std::vector<std::int64_t> cells;  // by shape: the count of cells from lo to hi
  float seenInv = 0.0f;             // the inv lo, hi and cells were found at

  glm::ivec3 CellOf(const glm::vec3& p) const { return CellAt(p, inv); }
  std::uint32_t Bucket(const glm::ivec3& c) const { return BucketOf(c, mask); }

  // Where a walk of the cells of collider i meets collider j first: the place of
  // the first cell of i whose bucket holds one of j's cells.
  int FirstMeeting(int i, int j) const {
    std::uint32_t bucketsOfJ[kMaxCellsPerCollider];
    int count = 0;
    for (int x = lo[j].x; x <= hi[j].x; ++x)
      for (int y = lo[j].y; y <= hi[j].y; ++y)
        for (int z = lo[j].z; z <= hi[j].z; ++z) bucketsOfJ[count++] = Bucket({x, y, z});
    int place = 0;
    for (int x = lo[i].x; x <= hi[i].x; ++x)
      for (int y = lo[i].y; y <= hi[i].y; ++y)
        for (int z = lo[i].z; z <= hi[i].z; ++z, ++place) {
          const std::uint32_t b = Bucket({x, y, z});
          for (int k = 0; k < count; ++k)
            if (bucketsOfJ[k] == b) return place;
        }
    assert(false && "colliders whose bounds overlap share a cell");
    return place;
  }

  template <class F>
  void ForBucket(const glm::ivec3& c, F&& f) const {
    const std::uint32_t b = Bucket(c);
    for (std::uint32_t k = offsets[b]; k < offsets[b + 1]; ++k) f(items[k]);
  }

  // The middle one of the extents (1 for none). The order of the last Build,
  // sorted again, is nearly sorted already. An extent that is not a number has no
  // place in it: then the middle one is chosen as it always was.
  float MedianExtent() {
    const std::size_t n = extents.size();
    if (n == 0) return 1.0f;
    if (byExtent.size() != n) {
      byExtent.resize(n);
      for (std::size_t i = 0; i < n; ++i) byExtent[i] = static_cast<int>(i);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const int e = byExtent[k];
      const float x = extents[e];
      if (std::isnan(x)) {
        scratch = extents;
        std::nth_element(scratch.begin(), scratch.begin() + n / 2, scratch.end());
        return scratch[n / 2];
      }
      std::size_t at = k;
      for (; at > 0 && extents[byExtent[at - 1]] > x; --at) byExtent[at] = byExtent[at - 1];
      byExtent[at] = e;
    }
    return extents[byExtent[n / 2]];
  }

  // Chooses the cell size for the shapes and finds each one's cells; the bucket
  // count is that of a table holding every cell of the ordinary-sized shapes.
  void Build(const std::vector<ColliderShape>& shapes, bool fill) {
    const std::size_t n = shapes.size();
    const std::size_t seen = std::min(seenMin.size(), n);
    seenMin.resize(n);
    seenMax.resize(n);
    extents.resize(n);
    moved.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      moved[i] = i >= seen || shapes[i].min != seenMin[i] || shapes[i].max != seenMax[i];
      if (!moved[i]) continue;
      seenMin[i] = shapes[i].min;
      seenMax[i] = shapes[i].max;
      const glm::vec3 e = shapes[i].max - shapes[i].min;
      extents[i] = std::max({e.x, e.y, e.z});
    }
    const float median = MedianExtent();
    cell = std::clamp(std::isfinite(median) ? median * 2.0f : 1.0f, 0.25f, 1.0e4f);
    inv = 1.0f / cell;
    const bool allCells = inv != seenInv;
    seenInv = inv;
    lo.resize(n);
    hi.resize(n);
    cells.resize(n);
    big.assign(n, 0);
    bigList.clear();
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (allCells || moved[i]) {
        lo[i] = CellOf(shapes[i].min);
        hi[i] = CellOf(shapes[i].max);
        cells[i] = CellsBetween(lo[i], hi[i]);
      }
      if (cells[i] > kMaxCellsPerCollider) {
        big[i] = 1;
        bigList.push_back(static_cast<int>(i));
      } else {
        total += cells[i];
      }
    }
    std::uint32_t buckets = 16;
    while (buckets < 2 * total) buckets <<= 1;
    mask = buckets - 1;
    if (!fill) return;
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
    cursor.assign(offsets.begin(), offsets.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
      if (!big[i]) forCells(i, [&](std::uint32_t b) { items[cursor[b]++] = static_cast<int>(i); });
  }
};

// ---------------------------------------------------------------------------
// The query index: a hashed uniform grid that is updated for what moved. Every
// registered collider has a slot; its cells are those its bounds (a little
// widened, against rounding) cover. Colliders that would cover many cells are
// kept apart and tested by every query. The cell size is chosen again when the
// number of colliders has doubled or halved since it last was.

struct PhysicsWorld::QueryIndex {
  struct Entry {
    Ref<Collider> ref;
    Collider* collider = nullptr;    // null: a free slot
    GameObject* object = nullptr;    // the collider's, compared only: it may be gone
    ColliderShape shape;             // the collider's world shape when last placed
    std::uint32_t shapeChanges = 0;  // the collider's count of shape changes at that time
    glm::ivec3 lo{0}, hi{0};
    bool big = false;
    bool placed = false;  // in the buckets or the big list
    bool queued = false;  // waiting to be placed again
  };
  // A shape's bounds, widened as its cells are: the least x, y, z, then the greatest.
  using Reach = std::array<float, 6>;
  // What every query looks at for each candidate, apart from the rest to keep it
  // dense in memory.
  struct Hot {
    Reach reach{};
    std::uint32_t stamp = 0;
    bool loose = false;  // its items in the buckets reach everywhere (it moved within its cells)
  };
  // A collider in a bucket, with its widened bounds: a query tests those first
  // without looking anywhere else.
  struct Item {
    Reach reach;
    int slot;
  };
  // The free places of a bucket: bounds that no ray from a finite origin within a
  // finite length reaches, and no slot.
  static constexpr float kNowhere = std::numeric_limits<float>::infinity();
  static constexpr Item kFree{{kNowhere, kNowhere, kNowhere, kNowhere, kNowhere, kNowhere}, -1};
  // What the items of a collider that moves within its cells reach, so that its
  // moves need not rewrite them: every ray tests its exact reach instead.
  static constexpr Reach kEverywhere{-kNowhere, -kNowhere, -kNowhere, kNowhere, kNowhere, kNowhere};
  // A bucket's contents: the first items in place (one cache line), any more in a spill list.
  struct alignas(64) Contents {
    static constexpr std::uint32_t kInline = 2;
    std::uint32_t count = 0;
    std::uint32_t spill = 0;  // its index in spills, while count > kInline
    Item items[kInline] = {kFree, kFree};
  };

  float cell = 1.0f;
  float inv = 1.0f;
  std::uint32_t mask = 15;
  std::vector<Contents> buckets = std::vector<Contents>(16);
  std::vector<std::vector<Item>> spills;
  std::vector<std::uint32_t> freeSpills;
  std::vector<Entry> entries;
  std::vector<Hot> hot;  // by slot, as entries
  std::vector<int> freeSlots;
  std::vector<int> bigList;
  std::vector<int> queue;
  // The slots of each object's colliders, by the object's slot in the world, so
  // that a move finds them without looking through the object's components (a
  // freed slot may stay listed until the object gains another collider).
  struct ObjectSlots {
    std::uint32_t generation = 0;
    std::vector<int> slots;
  };
  std::vector<ObjectSlots> byObject;
  std::size_t live = 0;
  std::size_t cellItems = 0;
  std::size_t sizedFor = 0;  // the live count the cell size was chosen for
  // The cells that have held a collider since the last rebuild lie within these:
  // a ray walk ends where it leaves them.
  // (None yet: beyond every cell, with room to step past.)
  static constexpr int kNoCell = kCoordLimit + 2;
  glm::ivec3 takenLo{kNoCell}, takenHi{-kNoCell};
  std::uint32_t stampNow = 0;

  glm::ivec3 CellOf(const glm::vec3& p) const { return CellAt(p, inv); }
  std::uint32_t Bucket(const glm::ivec3& c) const { return BucketOf(c, mask); }
  template <class F>
  static void ForCells(const glm::ivec3& lo, const glm::ivec3& hi, F&& f) {
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) f(glm::ivec3(x, y, z));
  }
  template <class F>
  void ForItems(const Contents& b, F&& f) const {
    const std::uint32_t inlined = std::min(b.count, Contents::kInline);
    for (std::uint32_t k = 0; k < inlined; ++k) f(b.items[k]);
    if (b.count > Contents::kInline)
      for (const Item& item : spills[b.spill]) f(item);
  }
  Item& Find(Contents& b, int slot) {
    for (std::uint32_t k = 0; k < std::min(b.count, Contents::kInline); ++k)
      if (b.items[k].slot == slot) return b.items[k];
    assert(b.count > Contents::kInline);
    auto it =
        std::find_if(spills[b.spill].begin(), spills[b.spill].end(), [&](const Item& i) { return i.slot == slot; });
    assert(it != spills[b.spill].end());
    return *it;
  }
  void Insert(Contents& b, const Item& item) {
    if (b.count < Contents::kInline) {
      b.items[b.count++] = item;
      return;
    }
    if (b.count == Contents::kInline) {
      if (freeSpills.empty()) {
        b.spill = static_cast<std::uint32_t>(spills.size());
        spills.emplace_back();
      } else {
        b.spill = freeSpills.back();
        freeSpills.pop_back();
      }
    }
    spills[b.spill].push_back(item);
    ++b.count;
  }
  // Takes the slot's item out, putting the bucket's last item in its place.
  void Remove(Contents& b, int slot) {
    Item& item = Find(b, slot);
    if (b.count > Contents::kInline) {
      std::vector<Item>& spill = spills[b.spill];
      item = spill.back();
      spill.pop_back();
      if (spill.empty()) freeSpills.push_back(b.spill);
    } else {
      item = b.items[b.count - 1];
      b.items[b.count - 1] = kFree;
    }
    --b.count;
  }

  // The cells of a shape's bounds, widened so that a hit point rounded just
  // outside the bounds still lies in one of them.
  static Reach Widened(const ColliderShape& shape) {
    const glm::vec3 reach = glm::max(glm::abs(shape.min), glm::abs(shape.max));
    const float pad = 1e-4f * (1.0f + std::max({reach.x, reach.y, reach.z}));
    const glm::vec3 least = shape.min - glm::vec3(pad), greatest = shape.max + glm::vec3(pad);
    return {least.x, least.y, least.z, greatest.x, greatest.y, greatest.z};
  }
  void CellsOf(const Reach& reach, glm::ivec3& lo, glm::ivec3& hi) const {
    lo = CellOf({reach[0], reach[1], reach[2]});
    hi = CellOf({reach[3], reach[4], reach[5]});
  }
  void CellsOf(const ColliderShape& shape, glm::ivec3& lo, glm::ivec3& hi) const { CellsOf(Widened(shape), lo, hi); }

  void Unplace(int slot) {
    Entry& e = entries[slot];
    if (!e.placed) return;
    e.placed = false;
    if (e.big) {
      auto it = std::find(bigList.begin(), bigList.end(), slot);
      assert(it != bigList.end());
      *it = bigList.back();
      bigList.pop_back();
      return;
    }
    ForCells(e.lo, e.hi, [&](const glm::ivec3& c) { Remove(buckets[Bucket(c)], slot); });
    cellItems -= static_cast<std::size_t>(CellsBetween(e.lo, e.hi));
  }

  void PlaceAt(int slot, const glm::ivec3& lo, const glm::ivec3& hi) {
    Entry& e = entries[slot];
    assert(!e.placed);
    e.lo = lo;
    e.hi = hi;
    e.placed = true;
    hot[slot].loose = false;
    const std::int64_t count = CellsBetween(lo, hi);
    e.big = count > kMaxCellsPerCollider;
    if (e.big) {
      bigList.push_back(slot);
      return;
    }
    const Item item{hot[slot].reach, slot};
    ForCells(lo, hi, [&](const glm::ivec3& c) { Insert(buckets[Bucket(c)], item); });
    cellItems += static_cast<std::size_t>(count);
    takenLo = glm::min(takenLo, lo);
    takenHi = glm::max(takenHi, hi);
  }

  // Places the slot's collider again for its current shape; frees the slot of a destroyed one.
  void Update(int slot) {
    Entry& e = entries[slot];
    e.queued = false;
    if (!e.collider) return;
    Collider* c = e.ref.Get();
    // Most colliders a sweep looks at are where they were.
    if (c && e.placed && c->ShapeKeptSince(e.shapeChanges)) return;
    Replace(slot, c);
  }

  // The rest of Update, for a collider that is gone, new or changed.
  __attribute__((noinline)) void Replace(int slot, Collider* c) {
    Entry& e = entries[slot];
    if (!c) {
      Unplace(slot);
      e = Entry{};
      freeSlots.push_back(slot);
      --live;
      return;
    }
    const ColliderShape& shape = c->WorldShape();
    e.shapeChanges = c->shapeChanges_;
    const bool sameBounds = e.placed && shape.min == e.shape.min && shape.max == e.shape.max;
    e.shape = shape;
    if (sameBounds) return;
    hot[slot].reach = Widened(e.shape);
    glm::ivec3 lo, hi;
    CellsOf(hot[slot].reach, lo, hi);
    if (e.placed && lo == e.lo && hi == e.hi) {
      if (!e.big && !hot[slot].loose) {
        ForCells(lo, hi, [&](const glm::ivec3& c) { Find(buckets[Bucket(c)], slot).reach = kEverywhere; });
        hot[slot].loose = true;
      }
      return;
    }
    Unplace(slot);
    PlaceAt(slot, lo, hi);
  }

  int Register(Collider& c) {
    int slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<int>(entries.size());
      entries.emplace_back();
      hot.emplace_back();
    }
    Entry& e = entries[slot];
    e.ref = Ref<Collider>(&c);
    e.collider = &c;
    e.object = &c.gameObject();
    e.queued = true;
    queue.push_back(slot);
    const std::size_t objectSlot = e.object->Slot();
    if (byObject.size() <= objectSlot) byObject.resize(objectSlot + 1);
    ObjectSlots& mine = byObject[objectSlot];
    if (mine.generation != e.object->Generation()) {
      mine.generation = e.object->Generation();
      mine.slots.clear();
    }
    std::erase_if(mine.slots,
                  [&](int s) { return s == slot || !entries[s].collider || entries[s].object != e.object; });
    mine.slots.push_back(slot);
    ++live;
    return slot;
  }

  // Chooses the cell size for the current shapes and places everything again.
  void Rebuild() {
    std::vector<float> extents;
    for (Entry& e : entries)
      if (e.collider && e.ref.Get()) {
        const ColliderShape& s = e.collider->WorldShape();
        const glm::vec3 d = s.max - s.min;
        extents.push_back(std::max({d.x, d.y, d.z}));
      }
    float median = 1.0f;
    if (!extents.empty()) {
      std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
      median = extents[extents.size() / 2];
    }
    cell = std::clamp(std::isfinite(median) ? median * 2.0f : 1.0f, 0.25f, 1.0e4f);
    inv = 1.0f / cell;
    // About two buckets per cell taken.
    std::size_t taken = 0;
    for (Entry& e : entries)
      if (e.collider && e.ref.Get()) {
        glm::ivec3 lo, hi;
        CellsOf(e.collider->WorldShape(), lo, hi);
        const std::int64_t count = CellsBetween(lo, hi);
        if (count <= kMaxCellsPerCollider) taken += static_cast<std::size_t>(count);
      }
    std::uint32_t count = 16;
    while (count < 2 * taken && count < (1u << 30)) count <<= 1;
    mask = count - 1;
    buckets.assign(count, {});
    spills.clear();
    freeSpills.clear();
    bigList.clear();
    cellItems = 0;
    takenLo = glm::ivec3(kNoCell);
    takenHi = glm::ivec3(-kNoCell);
    queue.clear();
    for (Entry& e : entries) e.placed = false;
    for (std::size_t slot = 0; slot < entries.size(); ++slot) Update(static_cast<int>(slot));
    sizedFor = live;
  }

  void Sweep() {
    queue.clear();
    for (std::size_t slot = 0; slot < entries.size(); ++slot) Update(static_cast<int>(slot));
  }

  void Drain() {
    // Update may free slots but never queues, so the queue is stable here.
    for (std::size_t k = 0; k < queue.size(); ++k) Update(queue[k]);
    queue.clear();
  }

  // Out of line, so that the common case of a query, with nothing to do, is only the test.
  // A table already too small for what registered is rebuilt at once, not filled first.
  __attribute__((noinline)) void Refresh(bool sweep) {
    if (live <= 2 * sizedFor + 8) {
      if (sweep) Sweep();
      else Drain();
      if (!NeedsResize()) return;
    }
    Rebuild();
  }

  bool NeedsResize() const {
    return live > 2 * sizedFor + 8 || 2 * live + 8 < sizedFor || cellItems > 2 * buckets.size();
  }

  std::uint32_t NextStamp() {
    if (++stampNow == 0) {
      for (Hot& h : hot) h.stamp = 0;
      stampNow = 1;
    }
    return stampNow;
  }

  void Clear() { *this = QueryIndex(); }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world)
    : WorldService(world), grid_(std::make_unique<Grid>()), query_(std::make_unique<QueryIndex>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& collider) {
  if (collider.physicsOrder_ != 0) return;
  collider.physicsOrder_ = nextOrder_++;
  colliders_.emplace_back(&collider);
  layoutChanged_ = true;
  query_->Register(collider);
  GameObject& object = collider.gameObject();
  assert((!object.GetPlacementWatcher() || object.GetPlacementWatcher() == this) &&
         "an object's placement has one watcher");
  object.SetPlacementWatcher(this);
}

void PhysicsWorld::PlacementChanged(GameObject& object) {
  QueryIndex& q = *query_;
  if (object.Slot() >= q.byObject.size()) return;
  const QueryIndex::ObjectSlots& mine = q.byObject[object.Slot()];
  if (mine.generation != object.Generation()) return;
  for (int slot : mine.slots) {
    QueryIndex::Entry& e = q.entries[slot];
    if (!e.collider || e.object != &object || e.queued) continue;
    e.queued = true;
    q.queue.push_back(slot);
  }
}

PhysicsWorld::QueryIndex& PhysicsWorld::FreshQueryIndex() {
  QueryIndex& q = *query_;
  if (querySweep_ || !q.queue.empty() || q.NeedsResize()) {
    q.Refresh(querySweep_);
    querySweep_ = false;
  }
  return q;
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.registered_) return;
  body.registered_ = true;
  bodies_.emplace_back(&body);
  layoutChanged_ = true;
}

void PhysicsWorld::Add(NavMeshAgent& agent) { agents_.emplace_back(&agent); }
void PhysicsWorld::Add(WaypointFollower& follower) { followers_.emplace_back(&follower); }

template <class T>
static void Prune(std::vector<Ref<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r.Get(); }), list.end());
}

void PhysicsWorld::BuildIndex() {
  const std::size_t known = colliders_.size();
  Prune(colliders_);
  if (colliders_.size() != known || world_.StructureVersion() != layoutStructure_) layoutChanged_ = true;
  if (layoutChanged_) {
    live_.clear();
    for (const Ref<Collider>& ref : colliders_) live_.push_back(ref.Get());
    sweep_.clear();
  }
  const std::size_t n = live_.size();
  shapes_.resize(n);
  shapeStamps_.resize(n);
  // A shape taken at the last step still holds while the collider has not made
  // another and would not. A push moved the copy, but also the object, which shows.
  for (std::size_t i = 0; i < n; ++i) {
    const Collider& c = *live_[i];
    if (!layoutChanged_ && c.ShapeKeptSince(shapeStamps_[i])) continue;
    shapes_[i] = c.WorldShape();
    shapeStamps_[i] = c.shapeChanges_;
  }
  grid_->Build(shapes_, n > kSweepUpTo);
}

void PhysicsWorld::AssignBodies() {
  if (!layoutChanged_) return;
  layoutChanged_ = false;  // a body met below sets it again: the next step lists everything once more
  layoutStructure_ = world_.StructureVersion();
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
  if (bodyColliders_.size() < stepBodies_.size()) bodyColliders_.resize(stepBodies_.size());
  for (std::size_t b = 0; b < stepBodies_.size(); ++b) bodyColliders_[b].clear();
  for (std::size_t i = 0; i < live_.size(); ++i)
    if (bodyOf_[i] >= 0) bodyColliders_[bodyOf_[i]].push_back(static_cast<int>(i));
}

// ---------------------------------------------------------------------------
// Queries

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask,
                                            bool hitTriggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance >= 0.0f)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  // An infinite component makes the direction NaN, which no shape test passes.
  if (glm::any(glm::isnan(dir))) return std::nullopt;
  Collider* best = nullptr;
  glm::vec3 bestNormal(0.0f);
  std::uint64_t bestOrder = 0;
  float limit = maxDistance;             // the best hit's distance once there is one
  float slack = 1e-4f * (1.0f + limit);  // what the walk and the bounds test allow past it, for rounding
  // The nearest hit wins; of hits at the same distance, the earliest collider.
  auto consider = [&](Collider* c, const ColliderShape& shape) {
    if (!c->Participates() || !InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) return;
    float t;
    glm::vec3 normal;
    if (!RayShape(shape, origin, dir, limit, t, normal)) return;
    if (best && (t > limit || (t == limit && c->physicsOrder_ > bestOrder))) return;
    best = c;
    bestNormal = normal;
    bestOrder = c->physicsOrder_;
    limit = t;
    slack = 1e-4f * (1.0f + limit);
  };
  auto result = [&]() -> std::optional<RayHit> {
    if (!best) return std::nullopt;
    return RayHit{best, &best->gameObject(), origin + dir * limit, bestNormal, limit};
  };

  if (colliders_.size() <= bruteForceLimit) {
    for (const Ref<Collider>& ref : colliders_)
      if (Collider* c = ref.Get()) consider(c, c->WorldShape());
    return result();
  }

  QueryIndex& q = FreshQueryIndex();
  const std::uint32_t stamp = q.NextStamp();
  // A cheap test against the shape's bounds (widened as its cells are) first:
  // most shapes in the cells along a ray lie beside it. Along an axis the ray
  // does not move on, the infinite inverse makes the slab everything or nothing
  // (or NaN, which std::max and std::min pass over: the origin on a face). The
  // side of the bounds the ray enters by is the same for every shape.
  // Inlined by request: left to itself the compiler makes it a call for every
  // entry of every cell walked.
  glm::vec3 inverse;
  int enterAt[3], leaveAt[3];  // in a Reach
  for (int k = 0; k < 3; ++k) {
    inverse[k] = dir[k] != 0.0f ? 1.0f / dir[k] : std::numeric_limits<float>::infinity();
    const int back = inverse[k] < 0.0f;
    enterAt[k] = k + 3 * back;
    leaveAt[k] = k + 3 - 3 * back;
  }
  // The entry distance starts at 0, which the compiler must not see as a constant:
  // it would make the first axis's std::max a branch, which rays mispredict.
  const float start = 0.0f * static_cast<float>(stamp);
  auto reaches = [ origin, inverse, enterAt, leaveAt, start, &limit, &slack ](const QueryIndex::Reach& bounds)
      __attribute__((always_inline)) {
    float enter = start, leave = limit + slack;
    for (int k = 0; k < 3; ++k) {
      enter = std::max(enter, (bounds[enterAt[k]] - origin[k]) * inverse[k]);
      leave = std::min(leave, (bounds[leaveAt[k]] - origin[k]) * inverse[k]);
    }
    return !(enter > leave * (1.0f + 1e-5f) + slack);
  };
  // Once for each collider: the lists hold each once; the walk marks what it met.
  auto visit = [&](int slot) {
    assert(slot >= 0 && "a free place is never reached");
    const QueryIndex::Hot& h = q.hot[slot];
    if (h.loose && !reaches(h.reach)) return;
    const QueryIndex::Entry& e = q.entries[slot];
    if (e.ref.Get()) consider(e.collider, e.shape);
  };
  const glm::vec3 scaled = origin * q.inv;
  const float originLimit = static_cast<float>(kCoordLimit) / 2.0f;
  const bool originFinite =
      std::abs(scaled.x) < originLimit && std::abs(scaled.y) < originLimit && std::abs(scaled.z) < originLimit;
  if (!originFinite || !std::isfinite(maxDistance) || maxDistance * q.inv * 3.0f > static_cast<float>(q.live) + 64.0f) {
    // A ray crossing more cells than there are colliders: testing them all is cheaper.
    for (std::size_t slot = 0; slot < q.entries.size(); ++slot)
      if (q.entries[slot].collider && reaches(q.hot[slot].reach)) visit(static_cast<int>(slot));
    return result();
  }
  for (int slot : q.bigList)
    if (reaches(q.hot[slot].reach)) visit(slot);

  // Walk the cells along the ray (3D digital differential analyser). A collider
  // hit at distance t has the hit point in one of its cells, which the walk meets
  // at or before t, so the walk may stop once it passes the best hit (with a
  // margin for rounding), or once it leaves the cells that hold colliders. A
  // cell's bucket is the exclusive or of one hash part per coordinate, each a
  // multiple of it: a step adds to one part. The steps are chosen without
  // branches, which a ray's turns would mispredict.
  const glm::ivec3 originCell = q.CellOf(origin);
  int cell[3] = {originCell.x, originCell.y, originCell.z};
  float tMax[3], tDelta[3];
  int step[3], beyond[3];  // beyond: the first coordinate past the taken cells, the way the walk goes
  std::uint32_t part[3], partStep[3];
  for (int k = 0; k < 3; ++k) {
    const float boundary = static_cast<float>(cell[k] + (dir[k] > 0.0f));
    tMax[k] = dir[k] != 0.0f ? (boundary * q.cell - origin[k]) / dir[k] : std::numeric_limits<float>::infinity();
    tDelta[k] = dir[k] != 0.0f ? q.cell / std::abs(dir[k]) : std::numeric_limits<float>::infinity();
    step[k] = (dir[k] > 0.0f) - (dir[k] < 0.0f);
    beyond[k] = q.takenLo[k] - 1 + (step[k] > 0) * (q.takenHi[k] - q.takenLo[k] + 2);
    glm::ivec3 unit(0);
    unit[k] = cell[k];
    part[k] = BucketOf(unit, ~0u);
    unit[k] = step[k];
    partStep[k] = BucketOf(unit, ~0u);
  }
  float t = 0.0f;
  for (int guard = 0; guard < kCoordLimit; ++guard) {
    if (t > limit + slack) break;
    const QueryIndex::Contents& b = q.buckets[(part[0] ^ part[1] ^ part[2]) & q.mask];
    // The mark first: a collider's cells along a ray are many where colliders are
    // large, and its bounds test, once failed, fails for the rest of the walk.
    auto test = [&](const QueryIndex::Item& item) __attribute__((always_inline)) {
      std::uint32_t& seen = q.hot[item.slot].stamp;
      if (seen == stamp) return;
      seen = stamp;
      if (reaches(item.reach)) visit(item.slot);
    };
    if (b.count > 0) {
      test(b.items[0]);
      if (b.count > 1) {
        test(b.items[1]);
        if (b.count > QueryIndex::Contents::kInline)
          for (const QueryIndex::Item& item : q.spills[b.spill]) test(item);
      }
    }
    const int alongX = (tMax[0] <= tMax[1]) & (tMax[0] <= tMax[2]);
    const int alongY = (tMax[0] > tMax[1]) & (tMax[1] <= tMax[2]);
    const int axis = (1 - alongX) * (2 - alongY);
    t = tMax[axis];
    tMax[axis] += tDelta[axis];
    part[axis] += partStep[axis];
    cell[axis] += step[axis];
    if (cell[axis] == beyond[axis]) break;
  }
  return result();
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
    if (!BoundsOverlap(query, shape)) return false;
    if (!c->Participates() || !InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) return false;
    return Overlap(query, shape).depth >= 0.0f;
  };
  if (colliders_.size() <= bruteForceLimit) {
    for (const Ref<Collider>& ref : colliders_)
      if (Collider* c = ref.Get(); c && consider(c, c->WorldShape())) out.push_back(c);
    return out;
  }

  QueryIndex& q = FreshQueryIndex();
  const std::uint32_t stamp = q.NextStamp();
  auto visit = [&](int slot) {
    QueryIndex::Hot& h = q.hot[slot];
    if (h.stamp == stamp) return;
    h.stamp = stamp;
    const QueryIndex::Entry& e = q.entries[slot];
    if (BoundsOverlap(query, e.shape) && e.ref.Get() && consider(e.collider, e.shape)) out.push_back(e.collider);
  };
  glm::ivec3 lo, hi;
  q.CellsOf(query, lo, hi);
  if (CellsBetween(lo, hi) > static_cast<std::int64_t>(q.live) + 64) {
    for (std::size_t slot = 0; slot < q.entries.size(); ++slot)
      if (q.entries[slot].collider) visit(static_cast<int>(slot));
  } else {
    QueryIndex::ForCells(lo, hi, [&](const glm::ivec3& c) {
      q.ForItems(q.buckets[q.Bucket(c)], [&](const QueryIndex::Item& item) { visit(item.slot); });
    });
    for (int slot : q.bigList) visit(slot);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->physicsOrder_ < b->physicsOrder_; });
  return out;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::FindPairs(std::vector<Candidate>& out) {
  const std::size_t n = live_.size();
  std::vector<char>& part = participates_;
  part.resize(n);
  for (std::size_t i = 0; i < n; ++i) part[i] = live_[i]->Participates();
  auto relevant = [&](int i, int j) {
    if (bodyOf_[i] >= 0 && bodyOf_[i] == bodyOf_[j]) return false;  // parts of one body
    if (live_[i]->isTrigger || live_[j]->isTrigger) return true;
    return bodyOf_[i] >= 0 || bodyOf_[j] >= 0;  // two static solids never meet
  };
  const Grid& g = *grid_;

  // Pairs of colliders of ordinary size whose bounds overlap, in the order in
  // which a walk of the step grid's cells (each collider's cells in turn, each
  // bucket in creation order) meets them, which the push-out depends on. With few
  // colliders the pairs are found by a sweep along x and sorted into that order;
  // with many the walk is made over the filled buckets.
  std::vector<KeyedPair>& keyed = keyedPairs_;
  keyed.clear();
  if (n <= kSweepUpTo) {
    // The colliders by their bounds' lowest x, an order that changes little from
    // step to step. Bounds not a number on x overlap nothing: they go last.
    std::vector<SweepEntry>& sweep = sweep_;
    if (sweep.size() != n) {
      sweep.resize(n);
      for (std::size_t i = 0; i < n; ++i) sweep[i].i = static_cast<int>(i);
    }
    for (SweepEntry& e : sweep) {
      e.x = shapes_[e.i].min.x;
      if (std::isnan(e.x)) e.x = std::numeric_limits<float>::infinity();
    }
    for (std::size_t k = 1; k < n; ++k) {
      const SweepEntry e = sweep[k];
      std::size_t at = k;
      for (; at > 0 && sweep[at - 1].x > e.x; --at) sweep[at] = sweep[at - 1];
      sweep[at] = e;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const int i = sweep[k].i;
      if (!part[i] || g.big[i]) continue;
      const ColliderShape& a = shapes_[i];
      for (std::size_t m = k + 1; m < n && !(sweep[m].x > a.max.x); ++m) {
        const int j = sweep[m].i;
        if (part[j] && !g.big[j] && BoundsOverlap(a, shapes_[j]) && relevant(i, j)) {
          const int first = std::min(i, j), second = std::max(i, j);
          keyed.push_back({first, g.FirstMeeting(first, second), second});
        }
      }
    }
  } else {
    // Many colliders: the walk itself, over the buckets' contents.
    if (stamp_.size() < n) stamp_.resize(n, 0);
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
  }
  if (!keyed.empty()) {
    std::sort(keyed.begin(), keyed.end(), [](const KeyedPair& a, const KeyedPair& b) {
      return a.i != b.i ? a.i < b.i : a.meeting != b.meeting ? a.meeting < b.meeting : a.j < b.j;
    });
    for (const KeyedPair& k : keyed) out.push_back({k.i, k.j});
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
  pushedAt_[body] = ++pushes_;
  GameObject& o = stepBodies_[body]->gameObject();
  o.SetPosition(o.Position() + by);
  for (int i : bodyColliders_[body]) shapes_[i].Translate(by);
}

void PhysicsWorld::PhysicsStep(double step) {
  const float dt = static_cast<float>(step);
  const std::size_t bodyCount = bodies_.size();
  Prune(bodies_);
  if (bodies_.size() != bodyCount) layoutChanged_ = true;
  for (std::size_t k = 0; k < bodies_.size(); ++k) {
    Rigidbody* b = bodies_[k].Get();
    if (b && b->gameObject().ActiveInHierarchy()) b->Integrate(gravity, dt);
  }

  BuildIndex();
  AssignBodies();
  std::vector<Candidate>& candidates = candidates_;
  candidates.clear();
  FindPairs(candidates);

  auto dynamicAt = [&](int i) {
    const int b = bodyOf_[i];
    return b >= 0 && !stepBodies_[b]->isKinematic && stepBodies_[b]->gameObject().ActiveInHierarchy();
  };
  auto velocityAt = [&](int i) { return bodyOf_[i] >= 0 ? stepBodies_[bodyOf_[i]]->velocity : glm::vec3(0.0f); };

  std::vector<PairState>& volumes = volumes_;
  std::vector<PairState>& contacts = contacts_;
  std::vector<Solid>& solid = solid_;
  volumes.clear();
  contacts.clear();
  solid.clear();
  pushedAt_.assign(stepBodies_.size(), 0);
  pushes_ = 0;
  // A pair's overlap is found again only when one of its shapes changed since the
  // last step. Only a contact that begins needs its point (see DispatchContacts).
  auto touchedBefore = [&](std::uint64_t lo, std::uint64_t hi) {
    auto it = std::lower_bound(
        contactPairs_.begin(), contactPairs_.end(), std::pair(lo, hi),
        [](const PairState& x, const auto& key) { return KeyLess(x.lo, x.hi, key.first, key.second); });
    return it != contactPairs_.end() && it->lo == lo && it->hi == hi;
  };
  const std::vector<KnownOverlap>& known = knownOverlaps_;
  std::vector<KnownOverlap>& next = nextOverlaps_;
  next.clear();
  auto overlapOf = [&](const Candidate& p, bool needPoint) {
    KnownOverlap k;
    k.lo = live_[p.i]->physicsOrder_;
    k.hi = live_[p.j]->physicsOrder_;
    k.changesLo = shapeStamps_[p.i];
    k.changesHi = shapeStamps_[p.j];
    auto it = std::lower_bound(known.begin(), known.end(), k, [](const KnownOverlap& x, const KnownOverlap& y) {
      return KeyLess(x.lo, x.hi, y.lo, y.hi);
    });
    if (it != known.end() && it->lo == k.lo && it->hi == k.hi && it->changesLo == k.changesLo &&
        it->changesHi == k.changesHi && (it->withPoint || !needPoint)) {
      k.withPoint = it->withPoint;
      k.contact = it->contact;
    } else {
      k.withPoint = needPoint;
      k.contact = Overlap(shapes_[p.i], shapes_[p.j], needPoint);
    }
    next.push_back(k);
    return k.contact;
  };
  for (const Candidate& p : candidates) {
    Collider* a = live_[p.i];
    Collider* b = live_[p.j];
    const bool volume = a->isTrigger || b->isTrigger;
    const Contact c = overlapOf(p, !volume && !touchedBefore(a->physicsOrder_, b->physicsOrder_));
    PairState s{a->physicsOrder_, b->physicsOrder_, Ref<Collider>(a), Ref<Collider>(b)};
    if (volume) {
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
    if (c.depth > 0.0f && (dynamicAt(p.i) || dynamicAt(p.j))) solid.push_back({p, c, 0});
  }
  std::sort(next.begin(), next.end(),
            [](const KnownOverlap& x, const KnownOverlap& y) { return KeyLess(x.lo, x.hi, y.lo, y.hi); });
  knownOverlaps_.swap(next);

  // Push dynamic bodies out of what they sank into and take away the velocity
  // that drives them in. A second pass settles bodies pushed into a neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    for (Solid& s : solid) {
      const Candidate& p = s.pair;
      auto pushedSince = [&](int i) { return bodyOf_[i] >= 0 && pushedAt_[bodyOf_[i]] > s.at; };
      if (pushedSince(p.i) || pushedSince(p.j)) {
        s.contact = Overlap(shapes_[p.i], shapes_[p.j], false);
        s.at = pushes_;
      }
      const Contact& c = s.contact;
      if (c.depth <= 0.0f) continue;
      const bool di = dynamicAt(p.i), dj = dynamicAt(p.j);
      const float wi = di ? 1.0f / std::max(stepBodies_[bodyOf_[p.i]]->mass, 1e-7f) : 0.0f;
      const float wj = dj ? 1.0f / std::max(stepBodies_[bodyOf_[p.j]]->mass, 1e-7f) : 0.0f;
      const float sum = wi + wj;
      if (sum <= 0.0f) continue;
      if (di) MoveBody(bodyOf_[p.i], -c.normal * (c.depth * wi / sum));
      if (dj) MoveBody(bodyOf_[p.j], c.normal * (c.depth * wj / sum));
      const glm::vec3 vi = velocityAt(p.i), vj = velocityAt(p.j);
      const float closing = glm::dot(vj - vi, c.normal);
      if (closing < 0.0f) {
        if (di) stepBodies_[bodyOf_[p.i]]->velocity += c.normal * (closing * wi / sum);
        if (dj) stepBodies_[bodyOf_[p.j]]->velocity -= c.normal * (closing * wj / sum);
      }
    }
  }
  DispatchVolumes(volumes);
  DispatchContacts(contacts);
}

namespace {

// Runs a hook on every enabled component of `self`'s object whose class overrides
// it (`bit` of its physics hooks), while both colliders live.
template <class Call>  // void(Component&, Collider& self, Collider& other)
void Deliver(World& world, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, std::string_view hook,
             PhysicsHook bit, const Call& call) {
  Collider* self = selfRef.Get();
  if (!self || !otherRef.Get()) return;
  // The components as they are now (hooks may add some), on the stack for most objects.
  const auto& components = self->gameObject().Components();
  const std::size_t n = components.size();
  constexpr std::size_t kOnStack = 16;
  ComponentRef onStack[kOnStack];
  std::vector<ComponentRef> onHeap;
  if (n > kOnStack) onHeap.resize(n);
  ComponentRef* const listed = n > kOnStack ? onHeap.data() : onStack;
  std::size_t count = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (components[k]->Class().physicsHooks & bit) listed[count++] = ComponentRef(components[k].get());
  for (const ComponentRef& ref : std::span<const ComponentRef>(listed, count)) {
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
  const std::vector<PairState>& previous = volumePairs_;
  std::vector<Pending> events;
  events.reserve(previous.size() + current.size());
  std::size_t p = 0, c = 0;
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
  volumePairs_.swap(current);  // the caller's list keeps the old memory

  for (const Pending& e : events) {
    switch (e.event) {
      case Event::Enter: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeEnter(other); };
        Deliver(world_, e.a, e.b, "OnVolumeEnter", kHookVolumeEnter, call);
        Deliver(world_, e.b, e.a, "OnVolumeEnter", kHookVolumeEnter, call);
        break;
      }
      case Event::Stay: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeStay(other); };
        Deliver(world_, e.a, e.b, "OnVolumeStay", kHookVolumeStay, call);
        Deliver(world_, e.b, e.a, "OnVolumeStay", kHookVolumeStay, call);
        break;
      }
      case Event::Exit: {
        auto call = [](Component& c, Collider&, Collider& other) { c.OnVolumeExit(other); };
        Deliver(world_, e.a, e.b, "OnVolumeExit", kHookVolumeExit, call);
        Deliver(world_, e.b, e.a, "OnVolumeExit", kHookVolumeExit, call);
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
  contactPairs_.swap(current);

  for (const PairState& s : begun) {
    Deliver(world_, s.a, s.b, "OnContact", kHookContact, [&](Component& c, Collider&, Collider& other) {
      c.OnContact(Collision{&other, &other.gameObject(), s.point, -s.normal, s.velocityA - s.velocityB});
    });
    Deliver(world_, s.b, s.a, "OnContact", kHookContact, [&](Component& c, Collider&, Collider& other) {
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
  volumes_.clear();
  contacts_.clear();
  knownOverlaps_.clear();
  layoutChanged_ = true;
  query_->Clear();
  querySweep_ = true;
}

}  // namespace cb
