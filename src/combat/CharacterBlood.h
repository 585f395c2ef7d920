#pragma once
// A character's blood flash: plain grey opaque materials until the first "Fire1"
// press; each press turns them red and see-through, shows the blood effect and
// fades the red out over ten frames.
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/scene/Material.h"

namespace cb {

class CharacterBlood : public Component {
  CB_COMPONENT(CharacterBlood)
 public:
  std::vector<MaterialRef> mat;
  ObjectRef bloodFX;
  bool startFade = false;

  void OnFirstFrame() override;
  void OnFrame() override;
  void FadeOut();

  static void Describe(ClassBuilder<CharacterBlood>& b);

 private:
  Material& MaterialAt(std::size_t i) const;
};

}  // namespace cb
