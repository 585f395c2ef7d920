#pragma once
// The touch-control names the game reads, for the scenario language's checks of
// `input button` and `input axis`: each name with the class that reads it, fixed
// in its code or held in a string field of its own (scene data may change it).
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class SceneLibrary;
class World;

enum class InputKind { Button, Axis };

struct InputRead {
  InputKind kind = InputKind::Button;
  std::string cls;    // the class that reads it (or a class derived from it)
  std::string name;   // the name its code reads; empty: the value of `field`
  std::string field;  // a string field of the class that holds the name
};

class GameInputNames {
 public:
  // The game's own reads are there from the start; the runner's tests add those of
  // their own classes.
  static void Add(InputRead read);
  // Every name of that kind the game can read: the fixed ones, the fields' defaults
  // and, when `scenes` is given, every value the scene files give those fields.
  static std::vector<std::string> Known(InputKind kind, const SceneLibrary* scenes);
  // The names the components of the running scene read, shown or not, in scene order.
  static std::vector<std::string> InWorld(InputKind kind, const World& world);
  static std::string_view KindName(InputKind kind) { return kind == InputKind::Button ? "button" : "axis"; }
};

}  // namespace cb
