#pragma once
// A scene file as read and checked: everything needed to build the scene again
// without reading the file again. Shared read-only between worlds.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/FieldValue.h"
#include "platform/scene/Material.h"
#include "platform/scene/SceneValue.h"
#include "platform/scene/SourcePlace.h"

namespace cb {

struct ComponentData {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<std::pair<const FieldInfo*, FieldValue>> fields;  // only those the file sets
  SourcePlace source;
};

struct ObjectData {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec4> rect;  // a UI object's box on the screen: x, y (top-left), width, height
  int parent = -1;                // index in SceneData::objects; parents come before children
  bool inTemplate = false;
  std::vector<int> children;
  std::vector<ComponentData> components;
  SourcePlace source;  // an instance's root: the instance entry
};

struct SceneData {
  std::string name;
  std::string file;
  int buildPosition = -1;
  std::vector<ObjectData> objects;  // scene objects and templates, parents first
  std::vector<int> roots;           // scene roots, in file order
  std::vector<int> templates;       // template roots, in file order
  std::vector<Material> materials;
  std::vector<std::string> clips;
  std::vector<std::string> avatars;
};

}  // namespace cb
