#pragma once
// Named class-wide values of game classes ("LevelManagerMasterFirst.KilledCounter"),
// for the runner's `expect field` and the console. Class descriptions list only
// instance fields; a game folder registers its class-wide values here from its
// registration function, e.g.
//   ClassWideValues::Register("LevelManagerMasterFirst.KilledCounter",
//                             [] { return std::to_string(LevelManagerMasterFirst::KilledCounter.Get()); });
// Registration happens once at start, before any world runs; reading is safe from
// any thread, and a reader runs on the thread of the world it reports on.
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class ClassWideValues {
 public:
  // Shows the value for the world running on the calling thread.
  using Reader = std::string (*)();

  // "Class.name"; registering a name again replaces its reader.
  static void Register(std::string name, Reader reader);
  // The reader, or null when nothing of that name is registered.
  static const Reader* Find(std::string_view name);
  // Every registered name, sorted.
  static std::vector<std::string> Names();
};

}  // namespace cb
