/*
 * Switches a list of materials between an opaque grey look and a blended red one, then lowers the
 * red's alpha a step per frame. OnFirstFrame sets the grey state, and OnFrame starts the flash on
 * a press and drives FadeOut from then on. The fade has no counter: its progress is the alpha held
 * in each material's _Color, so a new press restarts it by writing that colour again.
 */
#include "combat/CharacterBlood.h"

#include "platform/engine/input/TouchInput.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(CharacterBlood)

void CharacterBlood::Describe(ClassBuilder<CharacterBlood>& b) {
  b.Field("mat", &CharacterBlood::mat)
      .Field("bloodFX", &CharacterBlood::bloodFX)
      .Field("startFade", &CharacterBlood::startFade);
  b.Method("FadeOut", &CharacterBlood::FadeOut);
}

namespace {

// Blend factors as the shader numbers them.
constexpr int kBlendZero = 0;
constexpr int kBlendOne = 1;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int kShaderQueue = -1;
constexpr int kTransparentQueue = 3000;
constexpr float kFadeStep = 0.1f;
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Source factor one and destination factor zero make the material replace what is behind it,
// whatever its alpha.
void MakeOpaque(Material& m) {
  m.SetOverrideTag("RenderType", "");
  m.SetInt("_SrcBlend", kBlendOne);
  m.SetInt("_DstBlend", kBlendZero);
  m.SetInt("_ZWrite", 1);
  m.DisableKeyword("_ALPHATEST_ON");
  m.DisableKeyword("_ALPHABLEND_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m.renderQueue = kShaderQueue;
  m.SetColor("_Color", kGrey);
  m.SetColor("_SpecColor", kGrey);
  m.SetFloat("_Glossiness", 0.141f);
  m.mainTexture.clear();
}

// The red starts at alpha 1, so the flash begins solid. Depth writes are off and the queue is the
// transparent one, so what lies behind shows through as alpha falls.
void MakeFlash(Material& m) {
  m.SetInt("_SrcBlend", kBlendSrcAlpha);
  m.SetInt("_DstBlend", kBlendOneMinusSrcAlpha);
  m.SetInt("_ZWrite", 0);
  m.DisableKeyword("_ALPHATEST_ON");
  m.EnableKeyword("_ALPHABLEND_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m.renderQueue = kTransparentQueue;
  m.SetFloat("_Mode", 2.0f);
  m.SetColor("_Color", kRed);
  m.SetColor("_SpecColor", kRed);
}

}  // namespace

Material& CharacterBlood::MaterialAt(std::size_t i) const {
  Material* m = At(mat, i).Get();
  if (!m) FailField(&mat, "entry " + std::to_string(i) + " is empty");
  return *m;
}

void CharacterBlood::OnFirstFrame() {
  for (std::size_t i = 0; i < mat.size(); ++i) MakeOpaque(MaterialAt(i));
  Req(bloodFX).SetActive(false);
}

void CharacterBlood::OnFrame() {
  if (world().Service<TouchInput>().GetButtonDown("Fire1")) {
    for (std::size_t i = 0; i < mat.size(); ++i) MakeFlash(MaterialAt(i));
    Req(bloodFX).SetActive(true);
    startFade = true;
    // The press frame already takes one step, from 1.0 to 0.9; the else branch keeps it from
    // taking two.
    FadeOut();
  } else if (startFade) {
    FadeOut();
  }
}

void CharacterBlood::FadeOut() {
  for (std::size_t i = 0; i < mat.size(); ++i) {
    Material& m = MaterialAt(i);
    glm::vec4 color = m.GetColor("_Color");
    // An entry whose alpha is below zero is left alone, so calling this after the fade has ended
    // changes nothing.
    if (color.w >= 0.0f) {
      color.w -= kFadeStep;
      m.SetColor("_Color", color);
    }
  }
}

}  // namespace cb
