#include "vehicles/TexRepeat.h"

#include "platform/engine/view/Renderer.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

CB_DEFINE_COMPONENT(TexRepeat)

void TexRepeat::Describe(ClassBuilder<TexRepeat>& b) {
  b.Field("speed", &TexRepeat::speed).Field("mat", &TexRepeat::mat);
}

void TexRepeat::OnFirstFrame() {
  auto* renderer = GetComponent<Renderer>();
  if (!renderer) throw SceneDataFault("mat", "object " + gameObject().Path() + " has no Renderer");
  mat = renderer->OwnMaterial();
}

void TexRepeat::OnFrame() {
  // Without a material (reported at the first frame) there is nothing to scroll.
  Material* material = mat.Get();
  if (!material) return;
  // The offset of the main texture ("_MainTex").
  material->textureOffset = {speed * static_cast<float>(world().Time().time), 0.0f};
}

}  // namespace cb
