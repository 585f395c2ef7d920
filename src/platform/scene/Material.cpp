/*
 * Looks up a material's named properties without adding any, copies one material over another, and
 * finds the material behind a weak reference by asking the current world at each call.
 */
#include "platform/scene/Material.h"

#include <fmt/format.h>

#include "platform/runtime/World.h"

namespace cb {

void Material::CopyPropertiesFrom(const Material& other) {
  // The assignment overwrites every member, the name included, so the name is put aside first and
  // moved back after it.
  std::string own = name;
  *this = other;
  name = std::move(own);
}

glm::vec4 Material::GetColor(const std::string& property) const {
  auto it = colors.find(property);
  return it == colors.end() ? glm::vec4(0.0f) : it->second;
}

float Material::GetFloat(const std::string& property) const {
  auto it = floats.find(property);
  return it == floats.end() ? 0.0f : it->second;
}

int Material::GetInt(const std::string& property) const {
  auto it = ints.find(property);
  return it == ints.end() ? 0 : it->second;
}

std::string Material::Describe() const {
  std::string out = fmt::format("{} (queue {}", name, renderQueue);
  if (!mainTexture.empty()) out += ", texture " + mainTexture;
  for (const auto& [k, c] : colors) out += fmt::format(", {} [{}, {}, {}, {}]", k, c.x, c.y, c.z, c.w);
  for (const auto& [k, f] : floats) out += fmt::format(", {} {}", k, f);
  for (const auto& [k, i] : ints) out += fmt::format(", {} {}", k, i);
  for (const auto& k : keywords) out += ", +" + k;
  return out + ")";
}

Material* MaterialRef::Get() const {
  if (bits_.world == 0) return nullptr;
  // The pointer is not kept between calls: with no current world even a reference that is not null
  // gives nullptr.
  World* w = World::CurrentOrNull();
  return w ? w->GetMaterial(bits_) : nullptr;
}

}  // namespace cb
