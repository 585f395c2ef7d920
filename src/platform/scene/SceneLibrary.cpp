#include "platform/scene/SceneLibrary.h"

#include <fmt/format.h>

#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"

namespace cb {

namespace {
// Scene files named by the build list stay inside the scene directory.
bool IsSafeRelative(const std::filesystem::path& p) {
  if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

SceneLibrary::SceneLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {
  const std::filesystem::path listFile = directory_ / "build.yaml";
  const std::string label = listFile.string();
  const SceneValue root = ReadYamlFile(listFile, label);
  auto fail = [&](const SceneValue& at, const std::string& message) { throw SceneFileError(label, at.mark, message); };
  const SceneValue* scenes = root.IsMap() ? root.Find("scenes") : nullptr;
  if (!scenes || !scenes->IsList()) fail(root, "the build list is a map with 'scenes': a list of {name, file}");
  for (const SceneValue& entry : scenes->items) {
    const SceneValue* name = entry.IsMap() ? entry.Find("name") : nullptr;
    const SceneValue* file = entry.IsMap() ? entry.Find("file") : nullptr;
    if (!name || !file || !name->IsScalar() || !file->IsScalar() || entry.entries.size() != 2)
      fail(entry, "each build list entry is {name: SCENE NAME, file: FILE}");
    if (files_.count(name->scalar)) fail(*name, fmt::format("scene '{}' is listed twice", name->scalar));
    const std::filesystem::path relative(file->scalar);
    if (!IsSafeRelative(relative))
      fail(*file, fmt::format("scene file '{}' must be a relative path inside the scene directory", file->scalar));
    names_.push_back(name->scalar);
    files_.emplace(name->scalar, directory_ / relative);
  }
}

std::shared_ptr<const SceneData> SceneLibrary::Get(std::string_view name) const {
  auto file = files_.find(name);
  if (file == files_.end())
    throw std::invalid_argument(
        fmt::format("no scene named '{}' in the build list {}", name, (directory_ / "build.yaml").string()));
  std::lock_guard lock(mutex_);
  auto it = parsed_.find(name);
  if (it != parsed_.end()) return it->second;
  auto scene = std::make_shared<SceneData>(ParseSceneFile(file->second, std::string(name), file->second.string()));
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) scene->buildPosition = static_cast<int>(i);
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
      errors.push_back(e.what());
    }
  }
  return errors;
}

}  // namespace cb
