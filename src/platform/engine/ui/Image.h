#pragma once
// A user-interface image: its sprite name, its colour (the alpha is its opacity)
// and its fill amount, the share of it drawn, kept within 0 to 1.
#include <string>

#include <glm/vec4.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class Image : public Component {
  CB_COMPONENT(Image)
 public:
  float fillAmount = 1.0f;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;

  // Stores the amount clamped to 0..1 (a value that is not a number counts as 0).
  void SetFillAmount(float amount);
  // The amount within 0..1, also when scene data wrote one outside it.
  float FillAmount() const;
  void AddFillAmount(float amount) { SetFillAmount(FillAmount() + amount); }

  static void Describe(ClassBuilder<Image>& b);
};

}  // namespace cb
