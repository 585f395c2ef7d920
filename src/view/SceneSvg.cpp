/*
 * Draws the current state of a world as one SVG page, built up as strings. `Drawing` first gathers
 * the shown objects, then `Render` lays out the header, the map seen from above and the stacked
 * screens. The map pass has to fit its bounds before any world position is converted, because the
 * scale and padding it sets are used by every later coordinate. It also records where the legend
 * ends, which `Render` needs for the page height.
 */
#include "view/SceneSvg.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "combat/HealthManager_AA.h"
#include "core/ProgressKeys.h"
#include "platform/engine/navigation/WaypointFollower.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/view/Camera.h"
#include "platform/engine/view/Screen.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/packages/vehicle/CarController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

namespace {

// The page: header across the top, the map on the left, the screens on the right.
constexpr double kWidth = 1400;
constexpr double kHeaderHeight = 96;
constexpr double kMapX = 20, kMapY = kHeaderHeight + 16, kMapSize = 760;
// The map takes x 20 to 780, so the screens start at 810 and are 1400 - 810 - 20 = 570 wide.
constexpr double kScreensX = kMapX + kMapSize + 30, kScreensWidth = kWidth - kScreensX - 20;
constexpr double kRowHeight = 24, kIndent = 14;

// Makes text fit for both XML content and quoted attributes. Control characters other than tab and
// newline are dropped. The loop reads unsigned bytes so that UTF-8 bytes from 0x80 up pass the `>=
// 0x20` test; as signed chars they would be negative and vanish.
std::string Esc(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c >= 0x20 || c == '\t' || c == '\n') out += static_cast<char>(c);
    }
  }
  return out;
}

// One decimal for page numbers. A tiny negative such as -0.04 would print as "-0.0", so it is
// turned into "0.0" and the sign of a rounding error does not show in the output.
std::string Num(double v) {
  std::string s = fmt::format("{:.1f}", v);
  if (s == "-0.0") s = "0.0";
  return s;
}

// This text is passed to fmt as an argument, not as the format string, so its braces need no
// doubling. Button text ignores the pointer, which lets the box beneath it supply the cursor.
constexpr const char* kStyle =
    "text{font-family:sans-serif;font-size:12px;fill:#222}"
    ".header-bg{fill:#f2f2f2;stroke:#999}"
    ".scene-name{font-size:20px;font-weight:bold}"
    ".map-bg{fill:#fbfbf7;stroke:#999}"
    ".collider{fill:#c8c8c8;fill-opacity:.6;stroke:#555;stroke-width:1}"
    ".volume{fill:none;stroke-width:1.5;stroke-dasharray:6 4}"
    ".volume.armed{stroke:#d07000}.volume.disarmed{stroke:#aaa}"
    ".player{fill:#1f6fd0;stroke:#fff}.enemy{fill:#c62828;stroke:#fff}"
    ".car{fill:#2e7d32;stroke:#fff}.camera{fill:#7b1fa2}"
    ".route{fill:none;stroke:#00897b;stroke-width:1.5;stroke-dasharray:2 3}"
    ".waypoint{fill:#00897b}"
    ".label{font-size:11px}.health{font-size:10px;fill:#c62828}"
    ".canvas-frame{fill:#fff;stroke:#666}.canvas-title{font-weight:bold}"
    ".screen{fill:#eef3f8;stroke:#9ab}"
    ".ui-box{fill:#fafafa;stroke:#bbb}"
    ".button.pressable .ui-box{fill:#d9f0d9;stroke:#2e7d32;cursor:pointer}"
    ".button.refused .ui-box{fill:#f3e0e0;stroke:#b71c1c;cursor:not-allowed}"
    ".why{font-size:10px;fill:#b71c1c}.button text{pointer-events:none}"
    ".fill-bar{fill:#90a4ae}"
    ".legend-bg{fill:#fff;stroke:#999}";

// Starts inverted, so the first point added sets both ends of each axis, and `Empty` stays true
// until then. The field order matters to the brace initialisers in `FitMap`: both x limits, then
// both z limits.
struct Bounds {
  double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
  void Add(double x, double z) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
  }
  bool Empty() const { return minX > maxX; }
};

// Whether an object is drawn on a screen rather than in the world.
bool OnScreen(const GameObject& o) { return Canvas::Of(o) != nullptr; }

// Inactive objects, templates and objects waiting to be destroyed are left out of the drawing.
bool Shown(const GameObject& o) { return o.ActiveInHierarchy() && !o.IsTemplate() && !o.PendingDestroy(); }

class Drawing {
 public:
  Drawing(const World& world, const SceneSvgInput& input) : world_(world), input_(input) {
    for (GameObject* o : world.AllObjects())
      if (Shown(*o)) objects_.push_back(o);
  }

  std::string Render() {
    std::string header = Header();
    std::string map = Map();
    double screensBottom = 0;
    std::string screens = Screens(&screensBottom);
    // Read only after `Map` has run, since `Legend` sets `mapBottom_` there. With few screens the
    // map side decides: the legend ends at 932, so the page is 952 high.
    const double height = std::max(mapBottom_, screensBottom) + 20;
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"cellbreak-view\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\" data-scene=\"{2}\">\n",
        Num(kWidth), Num(height), Esc(world_.SceneName()));
    out += fmt::format("<style>{}</style>\n", kStyle);
    out += header + map + screens + "</svg>\n";
    return out;
  }

 private:
  std::string Header() const {
    // The store is reached through a non-const accessor, hence the cast; the header only reads
    // from it.
    const ProgressStore& store = const_cast<World&>(world_).Store();
    const std::int32_t mode = store.ReadInt(keys::kMyMode);
    const std::int32_t prison = store.ReadInt(keys::kMyCurrentLevelFirst);
    const std::int32_t second = store.ReadInt(keys::kMyCurrentLevel);
    std::string out = "<g id=\"header\">\n";
    out += fmt::format("<rect class=\"header-bg\" x=\"0\" y=\"0\" width=\"{}\" height=\"{}\"/>\n", Num(kWidth),
                       Num(kHeaderHeight));
    const std::string scene = world_.SceneName().empty() ? "(no scene)" : world_.SceneName();
    out += fmt::format("<text class=\"scene-name\" x=\"16\" y=\"28\">{}</text>\n", Esc(scene));
    // Both level indexes are stored from zero and shown from one, so a stored 0 reads as level 1,
    // in the data attributes too. The mode is shown as stored.
    out += fmt::format(
        "<text class=\"mode\" x=\"16\" y=\"50\" data-mode=\"{0}\" data-prison-level=\"{1}\" "
        "data-second-level=\"{2}\">mode {0} · prison level {1} · second-campaign level {2}</text>\n",
        mode, prison + 1, second + 1);
    out += fmt::format(
        "<text class=\"clock\" x=\"16\" y=\"70\" data-time=\"{0:.3f}\" data-timescale=\"{1}\" data-volume=\"{2}\">"
        "time {0:.2f} s · frame {3} · time scale {1} · volume {2}</text>\n",
        input_.simulatedSeconds, world_.TimeScale(), world_.ListenerVolume(), world_.FrameCount());
    out += "<g class=\"changed-keys\">\n";
    out += fmt::format("<text x=\"560\" y=\"20\">store keys written in this run{}</text>\n",
                       input_.changedKeys.empty() ? ": none" : "");
    for (std::size_t i = 0; i < input_.changedKeys.size(); ++i) {
      const auto& [key, value] = input_.changedKeys[i];
      // Keys fill downward first: index 5 lands in column 1, row 1, at x 760 and y 53. Four rows
      // end at y 83, inside the 96-high header.
      const std::size_t column = i / 4, row = i % 4;  // four keys a column
      const double x = 560 + static_cast<double>(column) * 200;
      const double y = 38 + static_cast<double>(row) * 15;
      out +=
          fmt::format("<text class=\"store-key\" x=\"{}\" y=\"{}\" data-key=\"{}\" data-value=\"{}\">{} = {}</text>\n",
                      Num(x), Num(y), Esc(key), value, Esc(key), value);
    }
    out += "</g>\n</g>\n";
    return out;
  }

  // World x-z to page coordinates: north (+z) up.
  double PX(double x) const { return kMapX + pad_ + (x - bounds_.minX) * scale_; }
  // SVG's y grows downward, so z is measured back from the largest z.
  double PY(double z) const { return kMapY + pad_ + (bounds_.maxZ - z) * scale_; }
  std::string Point(const glm::vec3& p) const { return Num(PX(p.x)) + "," + Num(PY(p.z)); }

  // The map frames what is there to see; a ground or wall far larger than the
  // play area (above kLargestFitted across) is drawn cut at the frame instead.
  static constexpr double kLargestFitted = 150;

  // Sets `bounds_`, `pad_` and `scale_`, which the coordinate conversions depend on; call it
  // before any of them.
  void FitMap() {
    Bounds large;
    for (const GameObject* o : objects_) {
      if (OnScreen(*o)) continue;
      for (const Collider* c : o->GetComponents<Collider>()) {
        const ColliderShape s = c->WorldShape();
        // Size is judged by the longer horizontal side of the world box. A ground 400 across goes
        // to `large` and does not shrink the rest of the map, while a wall 100 long counts toward
        // the frame.
        Bounds& into = std::max(s.max.x - s.min.x, s.max.z - s.min.z) > kLargestFitted ? large : bounds_;
        into.Add(s.min.x, s.min.z);
        into.Add(s.max.x, s.max.z);
      }
      if (Interesting(*o)) bounds_.Add(o->Position().x, o->Position().z);
      if (const WaypointFollower* f = o->GetComponent<WaypointFollower>())
        for (const ObjectRef& p : f->points)
          if (const GameObject* point = p.Get()) bounds_.Add(point->Position().x, point->Position().z);
    }
    // Oversized colliders set the frame only when nothing else did; a world with nothing to frame
    // gets a 20 by 20 area around the origin.
    if (bounds_.Empty()) bounds_ = large;
    if (bounds_.Empty()) bounds_ = {-10, 10, -10, 10};
    // The floor of 4 keeps the division for the scale away from zero when all there is to frame is
    // a single point.
    const double extent = std::max({bounds_.maxX - bounds_.minX, bounds_.maxZ - bounds_.minZ, 4.0});
    // Centre the smaller side.
    const double cx = (bounds_.minX + bounds_.maxX) / 2, cz = (bounds_.minZ + bounds_.maxZ) / 2;
    // The frame becomes a square on the longer side. With x 0 to 100 and z 0 to 40, the centre is
    // (50, 20) and z widens to -30 to 70.
    bounds_ = {cx - extent / 2, cx + extent / 2, cz - extent / 2, cz + extent / 2};
    pad_ = 60;  // room for the labels of what stands at the edge
    // The usable 760 - 2 * 60 = 640 pixels are spread over the extent, so 100 units across gives
    // 6.4 pixels a unit.
    scale_ = (kMapSize - 2 * pad_) / extent;
  }

  // Objects that must be inside the frame even without a collider. They are recognised by
  // component or by tag, and cameras count here whether enabled or not.
  static bool Interesting(const GameObject& o) {
    return o.GetComponent<FPSPlayer>() || o.tag == "Player" || o.GetComponent<NpcDamage>() ||
           o.GetComponent<HealthManager_AA>() || o.tag == "Enemy" || o.GetComponent<CarController>() ||
           o.GetComponent<Camera>() || o.tag == "MainCamera";
  }

  // The offsets are page pixels, not world units, so labels keep their distance from a marker at
  // every scale.
  std::string Label(const GameObject& o, double dx = 8, double dy = -8) const {
    const glm::vec3 p = o.Position();
    return fmt::format("<text class=\"label\" x=\"{}\" y=\"{}\">{}</text>\n", Num(PX(p.x) + dx), Num(PY(p.z) + dy),
                       Esc(o.name));
  }

  std::string ColliderShapeSvg(const Collider& c) const {
    const ColliderShape s = c.WorldShape();
    const GameObject& o = c.gameObject();
    // Matters only for triggers, where it picks the armed or disarmed style; solids get the same
    // class either way.
    const bool armed = c.Participates();
    const std::string cls =
        c.isTrigger ? fmt::format("volume {}", armed ? "armed" : "disarmed") : std::string("collider");
    const std::string attrs = fmt::format("class=\"{}\" data-object=\"{}\" data-shape=\"{}\"", cls, Esc(o.Path()),
                                          s.kind == ColliderShape::Kind::Box ? "box" : "sphere");
    if (s.kind == ColliderShape::Kind::Sphere)
      return fmt::format("<circle {} cx=\"{}\" cy=\"{}\" r=\"{}\"/>\n", attrs, Num(PX(s.center.x)), Num(PY(s.center.z)),
                         Num(s.radius * scale_));
    // The footprint of the box: its corners along its two most horizontal axes.
    const glm::vec3 a = s.axes[0] * s.half.x, b = s.axes[2] * s.half.z;
    std::string points;
    // The corners are listed in order around the edge; any other order would make the polygon
    // cross itself. `Point` drops the height, so a tilted box appears as its flattened outline.
    for (const glm::vec3& corner : {s.center + a + b, s.center + a - b, s.center - a - b, s.center - a + b})
      points += (points.empty() ? "" : " ") + Point(corner);
    return fmt::format("<polygon {} points=\"{}\"/>\n", attrs, points);
  }

  std::string Map() {
    FitMap();
    std::string out = fmt::format(
        "<clipPath id=\"map-clip\"><rect x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{2}\"/></clipPath>\n"
        "<g id=\"map\" clip-path=\"url(#map-clip)\">\n",
        Num(kMapX), Num(kMapY), Num(kMapSize));
    out += fmt::format("<rect class=\"map-bg\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>\n", Num(kMapX),
                       Num(kMapY), Num(kMapSize), Num(kMapSize));
    // Each kind gets its own string because SVG paints in document order. Joined below, solids lie
    // at the bottom and labels on top, whatever order the objects come in.
    std::string solids, volumes, routes, actors, labels;
    for (const GameObject* o : objects_) {
      if (OnScreen(*o)) continue;
      for (const Collider* c : o->GetComponents<Collider>()) {
        // A disabled solid is skipped, but a disabled trigger is still drawn.
        if (!c->Enabled() && !c->isTrigger) continue;
        (c->isTrigger ? volumes : solids) += ColliderShapeSvg(*c);
        // Placed below the point, where the default label goes above it, so an object that is both
        // a trigger and an actor does not print its name twice in one spot.
        if (c->isTrigger) labels += Label(*o, 4, 12);
      }
      if (const WaypointFollower* f = o->GetComponent<WaypointFollower>()) {
        std::string points;
        for (std::size_t i = 0; i < f->points.size(); ++i) {
          const GameObject* p = f->points[i].Get();
          // An unset waypoint is skipped without renumbering the rest: for a list of A, unset, C
          // the drawn indexes are 0 and 2. They stay comparable with the follower's own current
          // index, which marks the next point.
          if (!p) continue;
          points += (points.empty() ? "" : " ") + Point(p->Position());
          routes += fmt::format(
              "<circle class=\"waypoint\" data-object=\"{}\" data-index=\"{}\"{} cx=\"{}\" cy=\"{}\" r=\"3\"/>\n",
              Esc(p->Path()), i, i == f->CurrentPoint() ? " data-next=\"true\"" : "", Num(PX(p->Position().x)),
              Num(PY(p->Position().z)));
        }
        if (!points.empty())
          routes +=
              fmt::format("<polyline class=\"route\" data-object=\"{}\" points=\"{}\"/>\n", Esc(o->Path()), points);
      }
      actors += Actor(*o, &labels);
    }
    out += solids + volumes + routes + actors + labels;
    out += ScaleBar() + NorthArrow();
    out += "</g>\n";
    // Added after the clipped group closes. The legend starts 10 pixels below the map, so the clip
    // path would hide it entirely.
    out += Legend();
    return out;
  }

  // Returns the marker and appends its name to `labels`. The first match in the chain wins, so a
  // car tagged "Enemy" is drawn as a car. Objects matching nothing return an empty string.
  std::string Actor(const GameObject& o, std::string* labels) const {
    const glm::vec3 p = o.Position();
    const double x = PX(p.x), y = PY(p.z);
    const std::string path = Esc(o.Path());
    std::string out;
    // An object that is a player by tag alone has no health to report, so its `data-health`
    // attribute is omitted instead of showing the 0 used as a filler.
    if (const FPSPlayer* player = o.GetComponent<FPSPlayer>(); player || o.tag == "Player") {
      const double health = player ? player->health : 0;
      out += fmt::format("<circle class=\"player\" data-object=\"{}\"{} cx=\"{}\" cy=\"{}\" r=\"7\"/>\n", path,
                         player ? fmt::format(" data-health=\"{}\"", Num(health)) : "", Num(x), Num(y));
      *labels += Label(o);
    } else if (const CarController* car = o.GetComponent<CarController>()) {
      const glm::vec3 f = o.Forward();
      // Two world units long, but at least 8 pixels, so the heading stays visible on a wide map:
      // at 2.5 pixels a unit, 5 is raised to 8.
      const double len = std::max(2.0 * scale_, 8.0);
      out += fmt::format(
          "<line class=\"car-heading\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#2e7d32\" "
          "stroke-width=\"3\"/>\n",
          Num(x), Num(y), Num(x + f.x * len), Num(y - f.z * len));
      out += fmt::format(
          "<rect class=\"car\" data-object=\"{}\" data-speed=\"{}\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>\n",
          path, Num(car->speed()), Num(x - 6), Num(y - 6));
      *labels += Label(o);
    } else if (o.tag == "Enemy") {
      // The enemy's health may sit on a child (its model).
      if (const NpcDamage* npc = o.GetComponentInChildren<NpcDamage>())
        out += Enemy(o, x, y, npc->hitPoints, npc->dead);
      else if (const HealthManager_AA* fighter = o.GetComponentInChildren<HealthManager_AA>())
        out += Enemy(o, x, y, fighter->hp, fighter->hp <= 0);
      else out += Enemy(o, x, y, std::nan(""), false);
      *labels += Label(o);
    } else if (UnderEnemy(o)) {
      // drawn with its tagged ancestor
    } else if (const NpcDamage* npc = o.GetComponent<NpcDamage>()) {
      out += Enemy(o, x, y, npc->hitPoints, npc->dead);
      *labels += Label(o);
    } else if (const HealthManager_AA* fighter = o.GetComponent<HealthManager_AA>()) {
      out += Enemy(o, x, y, fighter->hp, fighter->hp <= 0);
      *labels += Label(o);
    }
    // Separate from the chain above, so an object that is both a player and a camera gets both
    // markers. The tag alone is enough, even with the camera component disabled.
    if (const Camera* camera = o.GetComponent<Camera>(); (camera && camera->Enabled()) || o.tag == "MainCamera") {
      // Only the horizontal part of the view direction is drawn. A camera looking straight up or
      // down has almost none, and normalising it would divide by nearly zero, so it is shown
      // pointing north.
      const glm::vec3 f = o.Forward();
      const glm::vec2 d =
          glm::length(glm::vec2(f.x, f.z)) > 1e-4f ? glm::normalize(glm::vec2(f.x, f.z)) : glm::vec2(0.0f, 1.0f);
      const glm::vec2 side(-d.y, d.x);
      auto at = [&](double forward, double across) {
        return Num(x + d.x * forward + side.x * across) + "," + Num(y - d.y * forward - side.y * across);
      };
      // A triangle with its tip on the camera's position, opening to 14 pixels wide at 14 pixels
      // ahead.
      out += fmt::format("<polygon class=\"camera\" data-object=\"{}\" points=\"{} {} {}\"/>\n", path, at(14, -7),
                         at(14, 7), at(0, 0));
      *labels += Label(o, 8, 14);
    }
    return out;
  }

  // Looks only at ancestors, not at the object itself. Without it, a model child carrying the
  // health component would be drawn as a second enemy on top of its tagged parent.
  static bool UnderEnemy(const GameObject& o) {
    for (const GameObject* p = o.Parent(); p; p = p->Parent())
      if (p->tag == "Enemy") return true;
    return false;
  }

  // A NaN health means that no health component was found; the marker is then drawn without the
  // number and without `data-health`. Zero is a real value and is printed.
  static std::string Enemy(const GameObject& o, double x, double y, double health, bool dead) {
    std::string out = fmt::format("<g class=\"enemy{}\" data-object=\"{}\"", dead ? " dead" : "", Esc(o.Path()));
    if (!std::isnan(health)) out += fmt::format(" data-health=\"{}\"", Num(health));
    out += fmt::format("><circle class=\"enemy\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", Num(x), Num(y));
    if (!std::isnan(health))
      out += fmt::format("<text class=\"health\" x=\"{}\" y=\"{}\">{}{}</text>", Num(x + 8), Num(y + 14), Num(health),
                         dead ? " dead" : " hp");
    return out + "</g>\n";
  }

  std::string ScaleBar() const {
    // A round length near a fifth of the map.
    const double target = (kMapSize - 2 * pad_) / scale_ / 5;
    // The power of ten at or below the target, which the loop then raises by 2 or 5 where that
    // still fits. For a map 40 units across the target is 8, the magnitude 1 and the bar 5 m, or
    // 80 pixels. The step of 10 covers a logarithm rounded just under a whole number.
    const double magnitude = std::pow(10.0, std::floor(std::log10(target)));
    double length = magnitude;
    for (double step : {1.0, 2.0, 5.0, 10.0})
      if (step * magnitude <= target) length = step * magnitude;
    const double x = kMapX + 16, y = kMapY + kMapSize - 16, w = length * scale_;
    return fmt::format(
        "<g class=\"scale-bar\" data-metres=\"{0}\"><line x1=\"{1}\" y1=\"{2}\" x2=\"{3}\" y2=\"{2}\" stroke=\"#222\" "
        "stroke-width=\"2\"/><text x=\"{1}\" y=\"{4}\">{0} m</text></g>\n",
        length, Num(x), Num(y), Num(x + w), Num(y - 5));
  }

  // Needs no world data, because the map is never rotated.
  static std::string NorthArrow() {
    const double x = kMapX + kMapSize - 24, y = kMapY + 14;
    return fmt::format(
        "<g class=\"north-arrow\"><polygon points=\"{0},{1} {2},{3} {4},{3}\" fill=\"#222\"/>"
        "<text x=\"{5}\" y=\"{6}\">N (+z)</text></g>\n",
        Num(x), Num(y), Num(x - 6), Num(y + 16), Num(x + 6), Num(x - 44), Num(y + 30));
  }

  std::string Legend() {
    const double x = kMapX, y = kMapY + kMapSize + 10;
    struct Entry {
      std::string_view cls, shape, text;
    };
    // The class names are those used on the map, so the swatches take their colours from the same
    // style rules.
    const Entry entries[] = {
        {"collider", "rect", "solid collider"},
        {"volume armed", "rect", "trigger volume, armed"},
        {"volume disarmed", "rect", "trigger volume, off"},
        {"player", "circle", "player"},
        {"enemy", "circle", "enemy (health)"},
        {"car", "rect", "car"},
        {"waypoint", "circle", "route waypoint"},
        {"camera", "circle", "camera"},
    };
    std::string out =
        fmt::format("<g class=\"legend\"><rect class=\"legend-bg\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"50\"/>\n",
                    Num(x), Num(y), Num(kMapSize));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
      // The car, index 5, falls in column 1, row 1, at x 218 and y 918.
      const std::size_t column = i % 4, row = i / 4;  // four entries a row
      const double ex = x + 10 + static_cast<double>(column) * 188, ey = y + 16 + static_cast<double>(row) * 20;
      if (entries[i].shape == "rect")
        out += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"14\" height=\"10\"/>", entries[i].cls, Num(ex),
                           Num(ey - 8));
      else
        out +=
            fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"5\"/>", entries[i].cls, Num(ex + 7), Num(ey - 3));
      out += fmt::format("<text x=\"{}\" y=\"{}\">{}</text>\n", Num(ex + 20), Num(ey), entries[i].text);
    }
    out += "</g>\n";
    // Must match the height of 50 given to the legend's box above.
    mapBottom_ = y + 50;
    return out;
  }

  // --- the screens ---

  std::string Screens(double* bottom) const {
    std::string out = "<g id=\"screens\">\n";
    double y = kMapY;
    out += fmt::format("<text class=\"screens-title\" x=\"{}\" y=\"{}\">screens</text>\n", Num(kScreensX), Num(y + 12));
    y += 22;
    // Every shown canvas is a screen, and so is every root holding UI objects
    // outside any canvas (a UI object is one with a text, image, button or rect).
    for (const GameObject* o : objects_) {
      const Canvas* canvas = o->GetComponent<Canvas>();
      // This tests every object, not just roots, so a shown canvas nested in another gets its own
      // panel. `Panel` moves `y` to its lower edge, and the 14 added here is the gap before the
      // next one.
      if (canvas && canvas->Shown()) {
        out += Panel(*o, y, canvas);
        y += 14;
      } else if (!o->Parent() && !canvas && HasUi(*o)) {
        out += Panel(*o, y, nullptr);
        y += 14;
      }
    }
    out += "</g>\n";
    *bottom = y;
    return out;
  }

  static bool IsUi(const GameObject& o) {
    return o.GetComponent<Text>() || o.GetComponent<Image>() || o.GetComponent<Button>() || o.rect;
  }
  // Searches the subtree but stops at a canvas, camera or collider, which mark a branch as a
  // screen of its own or as part of the world. Hidden branches do not count either.
  static bool HasUi(const GameObject& o) {
    if (o.GetComponent<Canvas>() || o.GetComponent<Camera>() || o.GetComponent<Collider>()) return false;
    if (!Shown(o)) return false;
    if (IsUi(o)) return true;
    for (const GameObject* c : o.Children())
      if (HasUi(*c)) return true;
    return false;
  }

  // One screen: a frame at the screen's aspect for the objects placed by `rect`,
  // then a column of the others, indented by depth.
  std::string Panel(const GameObject& root, double& y, const Canvas* canvas) const {
    std::vector<std::pair<const GameObject*, int>> placed, column;
    Collect(root, canvas, 0, placed, column);
    const double top = y;
    std::string body;
    double cy = top + 26;
    if (!placed.empty()) {
      // Without a screen service the layout assumes 1920 by 1080. The factor is then 550 / 1920,
      // about 0.286, which gives a frame about 309 pixels high.
      const Screen* screen = world_.FindService<Screen>();
      const double sw = screen ? screen->width : 1920, sh = screen ? screen->height : 1080;
      const double factor = (kScreensWidth - 20) / sw;
      const double fx = kScreensX + 10, fy = cy;
      body += fmt::format("<rect class=\"screen\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>\n", Num(fx), Num(fy),
                          Num(sw * factor), Num(sh * factor));
      for (const auto& [o, depth] : placed) {
        // Used as x, y, width and height in screen pixels, measured from the frame's top left
        // corner.
        const glm::vec4 r = *o->rect;
        body += Element(*o, fx + r.x * factor, fy + r.y * factor, r.z * factor, r.w * factor);
      }
      cy += sh * factor + 8;
    }
    for (const auto& [o, depth] : column) {
      // Each level moves the row right by 14 and narrows it by the same amount, so the right edges
      // stay aligned.
      const double x = kScreensX + 10 + depth * kIndent;
      body += Element(*o, x, cy, kScreensWidth - 20 - depth * kIndent, kRowHeight - 4);
      cy += kRowHeight;
    }
    const double height = cy - top + 4;
    // The frame's height is known only once all elements are placed, so the body is built first
    // and appended after the frame; written the other way round, the frame would paint over it.
    std::string out = fmt::format("<g class=\"canvas\" data-object=\"{}\">\n", Esc(root.Path()));
    out += fmt::format("<rect class=\"canvas-frame\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>\n", Num(kScreensX),
                       Num(top), Num(kScreensWidth), Num(height));
    out += fmt::format("<text class=\"canvas-title\" x=\"{}\" y=\"{}\">{}</text>\n", Num(kScreensX + 8), Num(top + 17),
                       Esc(root.Path()));
    out += body + "</g>\n";
    y = top + height;
    return out;
  }

  // The shown UI objects drawn on `canvas` (the nearest canvas of each), in tree
  // order; a nested shown canvas is a screen of its own.
  void Collect(const GameObject& o, const Canvas* canvas, int depth,
               std::vector<std::pair<const GameObject*, int>>& placed,
               std::vector<std::pair<const GameObject*, int>>& column) const {
    for (const GameObject* child : o.Children()) {
      if (!Shown(*child)) continue;
      // Skips the whole branch, so nothing under a nested canvas is listed twice.
      if (child->GetComponent<Canvas>()) continue;  // a screen of its own, when shown
      // Mirrors the check in `HasUi`: outside a canvas, a branch headed by a camera or collider
      // belongs to the world. Under a canvas such components do not exclude anything.
      if (!canvas && (child->GetComponent<Camera>() || child->GetComponent<Collider>())) continue;
      // Plain grouping objects are not listed and add no depth, but their children are still
      // visited. A button two empty groups down is therefore indented as if it sat directly under
      // the root.
      if (IsUi(*child)) (child->rect ? placed : column).emplace_back(child, depth);
      Collect(*child, canvas, depth + (IsUi(*child) ? 1 : 0), placed, column);
    }
  }

  std::string Element(const GameObject& o, double x, double y, double w, double h) const {
    const Button* button = o.GetComponent<Button>();
    const Text* text = o.GetComponent<Text>();
    const Image* image = o.GetComponent<Image>();
    std::string cls = "ui";
    std::string attrs = fmt::format(" data-object=\"{}\"", Esc(o.Path()));
    std::string why;
    if (button) {
      // The caller's check, when given, decides alone, and an empty answer means pressable.
      // Otherwise the button's own state is used with a generic reason, so a refused button always
      // has some text to show.
      why = input_.whyNotPressable
                ? input_.whyNotPressable(o)
                : (button->Pressable() ? std::string() : o.Path() + ": its Button cannot be pressed");
      cls += why.empty() ? " button pressable" : " button refused";
      attrs += fmt::format(" data-press=\"{}\" data-pressable=\"{}\"", Esc(o.Path()), why.empty() ? "true" : "false");
      if (!why.empty()) attrs += fmt::format(" data-why=\"{}\"", Esc(why));
    }
    if (text) {
      cls += " text";
      attrs += fmt::format(" data-text=\"{}\"", Esc(text->GetText()));
    }
    if (image) {
      cls += " image";
      attrs += fmt::format(" data-fill=\"{:.3f}\"", image->FillAmount());
      if (!image->sprite.empty()) attrs += fmt::format(" data-sprite=\"{}\"", Esc(image->sprite));
    }
    std::string out = fmt::format("<g class=\"{}\"{}>", cls, attrs);
    if (!why.empty()) out += fmt::format("<title>{}</title>", Esc(why));
    // Sizes below one pixel are raised to 1, so an element with no area still leaves a visible
    // box.
    out += fmt::format("<rect class=\"ui-box\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", Num(x), Num(y),
                       Num(std::max(w, 1.0)), Num(std::max(h, 1.0)));
    if (image)
      out += fmt::format("<rect class=\"fill-bar\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"4\"/>", Num(x + 1),
                         Num(y + h - 5), Num(std::max(0.0, (w - 2) * image->FillAmount())));
    std::string caption = text ? text->GetText() : std::string();
    std::string detail = o.name;
    if (image && !text)
      detail += fmt::format(" · image{} · fill {:.2f}", image->sprite.empty() ? "" : " " + image->sprite,
                            image->FillAmount());
    // An object without text, or whose text is empty, shows its name and image details as the
    // caption. Clearing `detail` stops the name from being printed a second time.
    if (caption.empty()) caption = detail, detail.clear();
    // The height is capped at 20 for centring, so in a tall box the caption stays near the top: a
    // height of 300 gives y + 14, not y + 154.
    const double baseline = y + std::min(h, kRowHeight - 4) / 2 + 4;
    out += fmt::format("<text class=\"caption\" x=\"{}\" y=\"{}\">{}</text>", Num(x + 6), Num(baseline), Esc(caption));
    // The object's name where the caption leaves room (about 7 px a letter).
    const double nameX = x + std::max(w * 0.35, 7.0 * static_cast<double>(caption.size()) + 16);
    // With a reason present the name must end within the first 60% of the width, as the reason is
    // aligned to the right edge. In a box 550 wide, a 10-letter caption puts the name at 192.5; 20
    // letters end at 332.5, past 330, so the name is dropped there but kept on a pressable button.
    // Lengths are bytes, so non-ASCII text counts as wider than it looks.
    if (!detail.empty() && nameX + 7.0 * static_cast<double>(detail.size()) < x + w * (why.empty() ? 1.0 : 0.6))
      out += fmt::format("<text class=\"name\" x=\"{}\" y=\"{}\" fill-opacity=\"0.5\">{}</text>", Num(nameX),
                         Num(baseline), Esc(detail));
    if (!why.empty())
      out += fmt::format("<text class=\"why\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", Num(x + w - 6),
                         Num(baseline), Esc(WhyShort(why)));
    return out + "</g>\n";
  }

  // The reason without the object's own path in front.
  static std::string WhyShort(const std::string& why) {
    // Cuts at the first colon and space: "Menu/Play: its Button cannot be pressed" becomes "its
    // Button cannot be pressed". A reason without that mark is returned whole.
    const std::size_t colon = why.find(": ");
    return colon == std::string::npos ? why : why.substr(colon + 2);
  }

  const World& world_;
  const SceneSvgInput& input_;
  // Plain pointers gathered once by the constructor, so the world must not destroy objects while
  // the drawing is in use.
  std::vector<const GameObject*> objects_;
  Bounds bounds_;
  double scale_ = 1, pad_ = 0;
  double mapBottom_ = 0;
};

}  // namespace

// The drawing holds references to both arguments and exists only for this call, so neither has to
// outlive it.
std::string SceneSvg::Render(const World& world, const SceneSvgInput& input) { return Drawing(world, input).Render(); }

}  // namespace cb
