#pragma once
// Scrolls the main texture of its object's own material horizontally, tied to
// the scaled time since the game started: scrollers of the same speed move in
// step whenever they were made.
#include "platform/runtime/Component.h"
#include "platform/scene/Material.h"

namespace cb {

class TexRepeat : public Component {
  CB_COMPONENT(TexRepeat)
 public:
  float speed = 0.0f;  // texture widths per second
  MaterialRef mat;     // the renderer's own material, taken at first frame

  void OnFirstFrame() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<TexRepeat>& b);
};

}  // namespace cb
