#pragma once
// What a run of scenario files reached of the game (`cellbreak run --coverage
// FILE`): the scenes loaded, the levels played of each campaign, the buttons
// pressed against those a player was offered, and the named methods called per
// class. A session gathers its own; a run merges every file's, then writes the
// JSON file and prints the summary.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cb {

struct Coverage {
  std::map<std::string, std::size_t> scenes;  // scene name: times loaded
  // Campaign ("prison", "second"): the level indices whose gameplay scene loaded.
  std::map<std::string, std::set<int>> levels;
  // Per scene, the button paths a player could press between two commands, and
  // those pressed (press, tap).
  std::map<std::string, std::set<std::string>> offered, pressed;
  // Per class, each named method called (through any wiring or the runner) and how often.
  std::map<std::string, std::map<std::string, std::size_t>> calls;
  // The classes with a component in a scene loaded: their methods never called count too.
  std::set<std::string> classes;

  void Merge(const Coverage& other);

  // Against the build list's scene names.
  std::string Json(const std::vector<std::string>& buildList) const;
  std::string Summary(const std::vector<std::string>& buildList) const;

  // The number of levels of each campaign.
  static int LevelsOf(const std::string& campaign);
};

}  // namespace cb
