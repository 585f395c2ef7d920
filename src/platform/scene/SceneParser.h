#pragma once
// Reads one scene file (and the files it includes: `include: [dir/part.yaml]`,
// relative to its directory, each holding assets, objects and templates). Scene files come from people and can be wrong
// or hostile: one YAML document, no anchors or aliases, a capped size and nesting depth, and every error names the
// file, line and column. Nothing is half-loaded: the result is a complete, checked SceneData or an exception.
//
// An `instance: Template` entry in an object list is read as the template's tree
// written out in its place, with the entry's changes on top (docs/architecture.md,
// "Scene files"): the SceneData holds only plain objects.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/scene/SceneData.h"
#include "platform/scene/SceneValue.h"

namespace cb {

struct SceneLimits {
  std::size_t maxFileBytes = 8u << 20;
  int maxDepth = 64;                     // YAML nesting
  int maxObjectDepth = 32;               // object hierarchy
  std::size_t maxObjects = 1u << 18;     // in a scene, instances included
  std::size_t maxComponents = 1u << 20;  // in a scene, instances included
};

// Reads a YAML document into a SceneValue tree under the limits; throws SceneFileError.
// `arena`: where the tree's collections may be kept (null: the heap); it must outlive the tree.
SceneValue ReadYamlDocument(const std::string& text, const std::string& fileLabel, const SceneLimits& limits = {},
                            SceneArena* arena = nullptr);
// The same without the plain reader (PlainYamlReader.h): what that reader must
// agree with wherever it reads a text, for the tests and the fuzzing that hold it to that.
SceneValue ReadYamlWithGeneralReaders(const std::string& text, const std::string& fileLabel,
                                      const SceneLimits& limits = {});
SceneValue ReadYamlFile(const std::filesystem::path& file, const std::string& fileLabel, const SceneLimits& limits = {},
                        SceneArena* arena = nullptr);

// Parses a scene from text; `fileLabel` names it in errors.
SceneData ParseScene(const std::string& text, const std::string& sceneName, const std::string& fileLabel,
                     const SceneLimits& limits = {});
// Included files are looked up beside `file` and must lie inside `sceneDirectory`
// (default: the directory of `file`), symbolic links followed.
SceneData ParseSceneFile(const std::filesystem::path& file, const std::string& sceneName, const std::string& fileLabel,
                         const SceneLimits& limits = {}, const std::filesystem::path& sceneDirectory = {});

// The file that `relative` names from `directory`, with every symbolic link on the
// way followed, when it lies inside `sceneDirectory`; an empty path when it does not
// (or when `relative` is absolute or climbs with ".."). The file need not exist.
std::filesystem::path ResolveSceneFile(const std::filesystem::path& sceneDirectory,
                                       const std::filesystem::path& directory, const std::filesystem::path& relative);

// ResolveSceneFile for many files under one scene directory: the links of the
// directory, and of each folder a file stands in, are followed once.
class SceneFileResolver {
 public:
  explicit SceneFileResolver(std::filesystem::path sceneDirectory) : sceneDirectory_(std::move(sceneDirectory)) {}
  std::filesystem::path Resolve(const std::filesystem::path& directory, const std::filesystem::path& relative);

 private:
  std::filesystem::path sceneDirectory_;
  std::optional<std::filesystem::path> root_;             // the scene directory resolved, once a file needs it
  std::map<std::string, std::filesystem::path> folders_;  // a folder as written, resolved
};

}  // namespace cb
