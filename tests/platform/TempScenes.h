/*
 * Gives each instance its own directory under the system's temp path, filled through Write and
 * BuildList, read through Library and deleted together with the object.
 */
#pragma once
// A throw-away scene directory for tests: write files, then load them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/scene/SceneLibrary.h"

namespace cb::test {

class TempScenes {
 public:
  TempScenes() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("cellbreak-scenes-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~TempScenes() {
    std::error_code ec;
    // The error_code overload reports a failure without throwing; an exception escaping a
    // destructor would end the program.
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would delete the directory while the other object still uses it.
  TempScenes(const TempScenes&) = delete;
  TempScenes& operator=(const TempScenes&) = delete;

  void Write(const std::string& relative, const std::string& text) const {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Writes build.yaml listing the scenes in this order, each in NAME.yaml.
  void BuildList(std::initializer_list<std::string> names) const {
    std::string list = "scenes:\n";
    for (const auto& n : names) list += "  - {name: \"" + n + "\", file: \"" + n + ".yaml\"}\n";
    Write("build.yaml", list);
  }
  std::shared_ptr<const SceneLibrary> Library() const { return std::make_shared<SceneLibrary>(dir_); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace cb::test
