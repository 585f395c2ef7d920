#pragma once
// What draws an object: its material. As in the engine, the object's own material
// is a copy of the shared one, made the first time it is asked for, so that
// changing it changes no other object drawn with the shared material.
#include "platform/runtime/Component.h"
#include "platform/scene/Material.h"

namespace cb {

class Renderer : public Component {
  CB_COMPONENT(Renderer)
 public:
  MaterialRef sharedMaterial;

  // The object's own copy of the shared material.
  MaterialRef OwnMaterial();

  static void Describe(ClassBuilder<Renderer>& b);

 private:
  MaterialRef own_;
};

}  // namespace cb
