#pragma once
// The scene files of the game: the build list (scene names, files, build
// positions) and every scene parsed so far. A scene is read once; loading it again
// only builds it again. Safe to share between worlds on several threads.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneData.h"

namespace cb {

class SceneLibrary {
 public:
  // Reads `build.yaml` in the directory; throws SceneFileError on a broken list.
  // Every listed file, and every file a scene includes, must lie inside the
  // directory with symbolic links followed.
  explicit SceneLibrary(std::filesystem::path directory);

  // The parsed scene; throws SceneFileError for a broken file and
  // std::invalid_argument for a name the build list does not hold.
  std::shared_ptr<const SceneData> Get(std::string_view name) const;
  const std::string* NameAt(int buildPosition) const;
  bool Has(std::string_view name) const;
  const std::vector<std::string>& Names() const { return names_; }
  const std::filesystem::path& Directory() const { return directory_; }
  // Parses every scene of the build list; returns the errors.
  std::vector<std::string> CheckAll() const;

 private:
  std::filesystem::path directory_;
  std::vector<std::string> names_;  // by build position
  struct ListedFile {
    std::string relative;  // as the build list writes it
    SourceMark mark;       // where it writes it
  };
  std::map<std::string, ListedFile, std::less<>> files_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const SceneData>, std::less<>> parsed_;
};

}  // namespace cb
