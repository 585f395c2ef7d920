/*
 * Keeps the fill amount in range both when it is set and when it is read, since the public field
 * can be written directly without passing through SetFillAmount.
 */
#include "platform/engine/ui/Image.h"

#include "platform/reflect/ClassBuilder.h"

#include <algorithm>

namespace cb {

CB_DEFINE_COMPONENT(Image)

void Image::Describe(ClassBuilder<Image>& b) {
  b.Field("fillAmount", &Image::fillAmount).Field("color", &Image::color).Field("sprite", &Image::sprite);
}

namespace {
float Clamped(float amount) { return amount >= 0.0f ? std::min(amount, 1.0f) : 0.0f; }  // NaN fails >= 0
}  // namespace

void Image::SetFillAmount(float amount) { fillAmount = Clamped(amount); }

float Image::FillAmount() const { return Clamped(fillAmount); }

}  // namespace cb
