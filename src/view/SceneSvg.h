#pragma once
// A picture of a world's current state as one SVG document: a header (scene,
// mode and level, time, time scale, volume, the store keys this run changed), the
// world seen from above (x to the right, z up the page, y towards the viewer) and
// every shown canvas as a layout of boxes. Elements carry classes and data-
// attributes (data-object, data-press, data-why, data-health ...), so tests and
// the browser view read the drawing by its structure.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cb {

class GameObject;
class World;

struct SceneSvgInput {
  // Why a player could not press the button on an object now (empty: they could);
  // unset, only the button's own Pressable() decides and no reason is given.
  std::function<std::string(const GameObject&)> whyNotPressable;
  // Store keys written during this run, with their last value, in first-write order.
  std::vector<std::pair<std::string, std::int32_t>> changedKeys;
  double simulatedSeconds = 0;  // real seconds played
};

class SceneSvg {
 public:
  static std::string Render(const World& world, const SceneSvgInput& input);
};

}  // namespace cb
