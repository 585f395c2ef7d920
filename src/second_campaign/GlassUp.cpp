/*
 * Gives scene events two named methods to call, one playing an animation state and one switching
 * an object on.
 */
#include "second_campaign/GlassUp.h"

#include "platform/engine/animation/Animator.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(GlassUp)

void GlassUp::Describe(ClassBuilder<GlassUp>& b) {
  b.Field("girl", &GlassUp::girl).Field("particless", &GlassUp::particless);
  b.Method("Girlvictory", &GlassUp::Girlvictory).Method("Patics", &GlassUp::Patics);
}

// The girl's Animator must have a state named exactly "Victory".
void GlassUp::Girlvictory() { ReqComponent<Animator>(girl).Play("Victory"); }

void GlassUp::Patics() { Req(particless).SetActive(true); }

}  // namespace cb
