/*
 * Reads the build list once, in the constructor, and keeps the names in list order beside a map
 * from each name to its file. Get parses a scene at its first request and then hands out the same
 * shared data; CheckAll goes through Get and so fills the same cache. Names and files stay as the
 * constructor left them, so the mutex guards only the cache.
 */
#include "platform/scene/SceneLibrary.h"

#include <fmt/format.h>

#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"

namespace cb {

SceneLibrary::SceneLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {
  const std::filesystem::path listFile = directory_ / "build.yaml";
  const std::string label = listFile.string();
  const SceneValue root = ReadYamlFile(listFile, label);
  auto fail = [&](const SceneValue& at, const std::string& message) { throw SceneFileError(label, at.mark, message); };
  const SceneValue* scenes = root.IsMap() ? root.Find("scenes") : nullptr;
  if (!scenes || !scenes->IsList()) fail(root, "the build list is a map with 'scenes': a list of {name, file}");
  SceneFileResolver resolver(directory_);
  for (const SceneValue& entry : scenes->items) {
    const SceneValue* name = entry.IsMap() ? entry.Find("name") : nullptr;
    const SceneValue* file = entry.IsMap() ? entry.Find("file") : nullptr;
    // With both keys found, a size of 2 rules out any further key.
    if (!name || !file || !name->IsScalar() || !file->IsScalar() || entry.entries.size() != 2)
      fail(entry, "each build list entry is {name: SCENE NAME, file: FILE}");
    if (files_.count(name->scalar)) fail(*name, fmt::format("scene '{}' is listed twice", name->scalar));
    // Only the place is checked here: a listed file that does not exist is reported when Get reads
    // it.
    if (resolver.Resolve(directory_, file->scalar).empty())
      fail(*file, fmt::format("scene file '{}' must be a relative path that stays inside the scene directory "
                              "(symbolic links included)",
                              file->scalar));
    names_.push_back(name->scalar);
    files_.emplace(name->scalar, ListedFile{file->scalar, file->mark});
  }
}

std::shared_ptr<const SceneData> SceneLibrary::Get(std::string_view name) const {
  auto file = files_.find(name);
  if (file == files_.end())
    throw std::invalid_argument(
        fmt::format("no scene named '{}' in the build list {}", name, (directory_ / "build.yaml").string()));
  // Held through the parse, so threads asking for one scene at once parse it once; requests for
  // other scenes wait as well.
  std::lock_guard lock(mutex_);
  auto it = parsed_.find(name);
  if (it != parsed_.end()) return it->second;
  // Resolved again at each read: a link may have changed since the list was read.
  const std::filesystem::path resolved = ResolveSceneFile(directory_, directory_, file->second.relative);
  const std::string listLabel = (directory_ / "build.yaml").string();
  if (resolved.empty())
    throw SceneFileError(listLabel, file->second.mark,
                         fmt::format("scene file '{}' leads outside the scene directory", file->second.relative));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(resolved, ec))
    throw SceneFileError(listLabel, file->second.mark,
                         fmt::format("scene file '{}' of scene '{}' does not exist", file->second.relative, name));
  // The resolved path is opened and its folder is where includes are looked up, while messages
  // name the file as the list writes it.
  auto scene = std::make_shared<SceneData>(
      ParseSceneFile(resolved, std::string(name), (directory_ / file->second.relative).string(), {}, directory_));
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) scene->buildPosition = static_cast<int>(i);
  // Reached only after a parse that succeeded: a broken file leaves no entry, and the next request
  // reads it again.
  parsed_.emplace(std::string(name), scene);
  return scene;
}

const std::string* SceneLibrary::NameAt(int buildPosition) const {
  if (buildPosition < 0 || buildPosition >= static_cast<int>(names_.size())) return nullptr;
  return &names_[buildPosition];
}

bool SceneLibrary::Has(std::string_view name) const { return files_.count(name) != 0; }

std::vector<std::string> SceneLibrary::CheckAll() const {
  std::vector<std::string> errors;
  for (const auto& name : names_) {
    try {
      Get(name);
    } catch (const std::exception& e) {
      // One broken scene does not stop the check, and the errors come out in build order.
      errors.push_back(e.what());
    }
  }
  return errors;
}

}  // namespace cb
