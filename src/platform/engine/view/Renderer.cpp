/*
 * Copies the shared material into the world on the first request and caches the reference, so
 * replacing sharedMaterial later does not renew the copy.
 */
#include "platform/engine/view/Renderer.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Renderer)

void Renderer::Describe(ClassBuilder<Renderer>& b) { b.Field("sharedMaterial", &Renderer::sharedMaterial); }

MaterialRef Renderer::OwnMaterial() {
  if (!own_) {
    Material copy = Req(sharedMaterial);
    copy.name += " (Instance)";
    own_ = world().AddMaterial(std::move(copy));
  }
  return own_;
}

}  // namespace cb
