#pragma once
// A material is a bag of named properties; the game only copies and sets them.
#include <map>
#include <set>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/runtime/Handle.h"

namespace cb {

class Material {
 public:
  std::string name;
  std::map<std::string, glm::vec4> colors;
  std::map<std::string, float> floats;
  std::map<std::string, int> ints;
  std::set<std::string> keywords;
  std::map<std::string, std::string> overrideTags;
  int renderQueue = 2000;
  glm::vec2 textureOffset{0.0f, 0.0f};
  std::string mainTexture;

  // Takes every property of the other material; keeps its own name.
  void CopyPropertiesFrom(const Material& other);

  glm::vec4 GetColor(const std::string& property) const;
  void SetColor(const std::string& property, glm::vec4 value) { colors[property] = value; }
  float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  int GetInt(const std::string& property) const;
  void SetInt(const std::string& property, int value) { ints[property] = value; }
  void EnableKeyword(const std::string& keyword) { keywords.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords.count(keyword) != 0; }
  void SetOverrideTag(const std::string& tag, const std::string& value) { overrideTags[tag] = value; }

  std::string Describe() const;
};

// A weak reference to a material of the running scene.
class MaterialRef {
 public:
  MaterialRef() = default;
  explicit MaterialRef(HandleBits bits) : bits_(bits) {}
  Material* Get() const;
  Material* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return bits_.world == 0; }
  friend bool operator==(const MaterialRef&, const MaterialRef&) = default;

 private:
  HandleBits bits_;
};

}  // namespace cb
