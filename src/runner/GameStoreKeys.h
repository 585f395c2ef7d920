#pragma once
// The progress store keys the game reads and writes, with what each one means, for
// the scenario language's checks (`set`, `expect store`) and the console's `keys`.
#include <string>
#include <string_view>
#include <vector>

namespace cb {

struct GameStoreKey {
  std::string name;
  std::string meaning;
};

class GameStoreKeys {
 public:
  // Every key, in the order the game's key list gives them.
  static const std::vector<GameStoreKey>& All();
  static bool Known(std::string_view key);
  // Every key's name, for nearest-name suggestions.
  static const std::vector<std::string>& Names();
};

}  // namespace cb
