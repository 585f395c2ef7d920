/*
 * Checks how CharacterBlood drives its materials and its effect object from the Fire1 button.
 * MakeBlood builds two materials with different starting values, PressFire plays the frame of a
 * press, and Frames counts the steps after it, so the fade can be checked one step at a time. The
 * tests read the materials through pointers taken from the world's own references, so they see
 * what the component writes.
 */
#include "combat/CharacterBlood.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"
#include "platform/engine/input/TouchInput.h"

namespace cb {
namespace {

using namespace combat_test;

struct Blood {
  GameObject* fx = nullptr;
  CharacterBlood* blood = nullptr;
  Material* skin = nullptr;
  Material* cloth = nullptr;
};

Blood MakeBlood(World& world) {
  Blood b;
  Material skin;
  // Colour, texture, queue and keyword all differ from what the start test expects, so a pass
  // there shows that the component overwrote them. The cloth keeps its defaults.
  skin.name = "skin";
  skin.colors["_Color"] = {0.2f, 0.7f, 0.1f, 0.3f};
  skin.mainTexture = "skin.png";
  skin.renderQueue = 2450;
  skin.keywords = {"_ALPHATEST_ON"};
  Material cloth;
  cloth.name = "cloth";
  MaterialRef skinRef = world.AddMaterial(skin);
  MaterialRef clothRef = world.AddMaterial(cloth);
  b.skin = skinRef.Get();
  b.cloth = clothRef.Get();
  b.fx = &world.CreateObject("BloodFX");
  GameObject& character = world.CreateObject("Character");
  b.blood = &character.AddComponent<CharacterBlood>();
  b.blood->mat = {skinRef, clothRef};
  b.blood->bloodFX = b.fx;
  return b;
}

// Holds Fire1 for exactly one step and releases it without stepping. One frame has therefore
// passed when this returns, and the component meets the release in the next step.
void PressFire(World& world) {
  auto& input = world.Service<TouchInput>();
  input.SetButton("Fire1", true);
  world.Step(kFrame);
  input.SetButton("Fire1", false);
}

TEST(CharacterBloodTest, StartsGreyAndOpaqueWithTheEffectHidden) {
  World world;
  Blood b = MakeBlood(world);
  Frames(world, 3);
  for (Material* m : {b.skin, b.cloth}) {
    EXPECT_EQ(m->overrideTags.at("RenderType"), "");
    EXPECT_EQ(m->GetInt("_SrcBlend"), 1);
    EXPECT_EQ(m->GetInt("_DstBlend"), 0);
    EXPECT_EQ(m->GetInt("_ZWrite"), 1);
    EXPECT_TRUE(m->keywords.empty());
    EXPECT_EQ(m->renderQueue, -1);
    EXPECT_EQ(m->GetColor("_Color"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(m->GetColor("_SpecColor"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.141f);
    EXPECT_EQ(m->mainTexture, "");
  }
  EXPECT_FALSE(b.fx->ActiveSelf());
  EXPECT_FALSE(b.blood->startFade);
}

TEST(CharacterBloodTest, APressFlashesRedAndFadesOutOverTenFrames) {
  World world;
  Blood b = MakeBlood(world);
  Frames(world, 1);
  PressFire(world);
  EXPECT_TRUE(b.fx->ActiveSelf());
  EXPECT_TRUE(b.blood->startFade);
  for (Material* m : {b.skin, b.cloth}) {
    EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m->GetInt("_DstBlend"), 10);
    EXPECT_EQ(m->GetInt("_ZWrite"), 0);
    EXPECT_EQ(m->keywords, (std::set<std::string>{"_ALPHABLEND_ON"}));
    EXPECT_EQ(m->renderQueue, 3000);
    EXPECT_FLOAT_EQ(m->GetFloat("_Mode"), 2.0f);
    EXPECT_EQ(m->GetColor("_SpecColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.141f) << "unchanged by the flash";
  }
  // The press frame did the first step.
  EXPECT_NEAR(b.skin->GetColor("_Color").w, 0.9f, 1e-5f);
  // Nine steps of 0.1 in all, counting the press frame: 1.0 - 0.9 = 0.1.
  Frames(world, 8);
  EXPECT_NEAR(b.skin->GetColor("_Color").w, 0.1f, 1e-5f);
  EXPECT_GE(b.skin->GetColor("_Color").w, 0.0f);
  Frames(world, 1);  // the tenth step goes just below zero
  // Repeated float subtraction of 0.1 misses zero by a tiny amount, so the value reached is kept
  // for the later comparison.
  const float after = b.skin->GetColor("_Color").w;
  EXPECT_LT(after, 0.0f);
  EXPECT_GT(after, -1e-5f);
  Frames(world, 20);
  EXPECT_FLOAT_EQ(b.skin->GetColor("_Color").w, after) << "later steps change nothing";
  EXPECT_EQ(b.skin->GetColor("_Color").x, 1.0f);
  EXPECT_TRUE(b.fx->ActiveSelf()) << "the effect stays shown";
}

TEST(CharacterBloodTest, APressDuringAFadeRestartsItFromRed) {
  World world;
  Blood b = MakeBlood(world);
  Frames(world, 1);
  PressFire(world);
  Frames(world, 4);
  EXPECT_NEAR(b.skin->GetColor("_Color").w, 0.5f, 1e-5f);
  // Continuing the old fade would give 0.4 here. The restart puts alpha back to 1 and takes its
  // first step in the same frame, which gives 0.9.
  PressFire(world);
  EXPECT_NEAR(b.skin->GetColor("_Color").w, 0.9f, 1e-5f);
  EXPECT_EQ(b.skin->GetColor("_Color").x, 1.0f);
}

// The material list stays empty, so both the set-up and the press must cope with having nothing to
// change.
TEST(CharacterBloodTest, WithoutMaterialsOnlyTheEffectIsShownAndHidden) {
  World world;
  GameObject& fx = world.CreateObject("BloodFX");
  auto& blood = world.CreateObject("Character").AddComponent<CharacterBlood>();
  blood.bloodFX = &fx;
  Frames(world, 1);
  EXPECT_FALSE(fx.ActiveSelf());
  PressFire(world);
  EXPECT_TRUE(fx.ActiveSelf());
  EXPECT_EQ(world.FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
