/*
 * Checks how a line of text is typed into a label step by step, with a click for each step. The
 * fixture sets up the static prison manager that supplies the typing sound, and Line builds a
 * label with a typer on it. Tests then step frames and read the label and the click count. Steps,
 * the function that splits a text into what is shown at each step, is also tested alone.
 */
#include "second_campaign/TypeWriterEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/Text.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "second_campaign/SecondCampaignRig.h"

namespace cb::testing {
namespace {

class TypeWriterEffectTest : public SecondCampaignRig {
 protected:
  TypeWriterEffectTest() {
    // Kept inactive and put into the static slot by hand. The sound source sits on a separate
    // active object, since a source plays only on an active one.
    GameObject& holder = Make("PrisonManager", false);
    auto& prison = holder.AddComponent<LevelManagerMasterFirst>();
    prison.MyType = &Make("TypingSound").AddComponent<AudioSource>();
    prison.mytypeclip = AudioClip{"typing"};
    LevelManagerMasterFirst::ins = &prison;
  }
  // The scene text differs from the typed line, so a test can tell an untouched label from a
  // cleared one. No frame runs here, so a caller can still change the delay.
  TypeWriterEffect& Line(const std::string& text, const std::string& sceneText = "scene text") {
    GameObject& label = Make("Line");
    label_ = &label.AddComponent<Text>();
    label_->text = sceneText;
    typer_ = &label.AddComponent<TypeWriterEffect>();
    typer_->fullText = text;
    return *typer_;
  }
  const std::string& Shown() { return label_->GetText(); }

  Text* label_ = nullptr;
  TypeWriterEffect* typer_ = nullptr;
};

TEST_F(TypeWriterEffectTest, EmptyLineLeavesTheLabelSilent) {
  Line("");
  Frames(1);
  EXPECT_EQ(Shown(), "scene text");
  EXPECT_EQ(Plays("typing"), 0u);
}

TEST_F(TypeWriterEffectTest, OneCharacterClearsThenShowsItWithTwoClicks) {
  Line("A");
  Frame();
  EXPECT_EQ(Shown(), "");
  // Rounds to 5 frames, and the 0.02 s below to 1: the letter appears on the 6th frame after the
  // clearing, at 0.1 s.
  Frames(0.09);
  EXPECT_EQ(Shown(), "");
  Frames(0.02);
  EXPECT_EQ(Shown(), "A");
  Frames(1);
  EXPECT_EQ(Plays("typing"), 2u);
  EXPECT_EQ(typer_->currentText, "A");
}

TEST_F(TypeWriterEffectTest, DelayChangedWhileTypingAppliesFromTheNextStep) {
  Line("abcd");
  Frame();
  Frames(0.15);
  EXPECT_EQ(Shown(), "a");
  // Set at 0.15 s: "ab" still comes at 0.2 s, and "abc" only at 1.2 s.
  typer_->delay = 1.0f;  // the wait under way keeps its 0.1 s
  Frames(0.1);
  EXPECT_EQ(Shown(), "ab");
  Frames(0.9);
  EXPECT_EQ(Shown(), "ab");
  Frames(0.1);
  EXPECT_EQ(Shown(), "abc");
}

TEST_F(TypeWriterEffectTest, PauseHoldsTheTyping) {
  Line("abc");
  Frame();
  Frames(0.15);
  world_.SetTimeScale(0.0f);
  Frames(5);
  EXPECT_EQ(Shown(), "a");
  world_.SetTimeScale(1.0f);
  Frames(0.2);
  EXPECT_EQ(Shown(), "abc");
  // Clearing the label clicks too, so three letters make four clicks, and the pause adds none.
  EXPECT_EQ(Plays("typing"), 4u);
}

TEST_F(TypeWriterEffectTest, ZeroDelayTypesTheWholeLineWithEveryClick) {
  Line("hello").delay = 0.0f;
  Frames(0.5);
  EXPECT_EQ(Shown(), "hello");
  EXPECT_EQ(Plays("typing"), 6u);
}

TEST_F(TypeWriterEffectTest, WithoutAPrisonManagerNothingIsTyped) {
  LevelManagerMasterFirst::ins = nullptr;
  Line("abc");
  Frames(1);
  EXPECT_EQ(Shown(), "scene text");
  EXPECT_EQ(world_.FaultCount(), 1u);
}

TEST_F(TypeWriterEffectTest, DeactivatingStopsTheTypingForGood) {
  Line("abcdef");
  Frame();
  Frames(0.15);
  typer_->gameObject().SetActive(false);
  Frames(0.3);
  typer_->gameObject().SetActive(true);
  // Long enough to type all six letters at 0.1 s each, had the typing gone on or started again.
  Frames(2);
  EXPECT_EQ(Shown(), "a");
}

// Steps count 16-bit text units; a character of two units takes two steps, the
// first of which still shows the text before it.
TEST(TypeWriterSteps, CountSixteenBitUnits) {
  // An empty text still yields the clearing step, yet the component leaves the label alone for an
  // empty line.
  EXPECT_EQ(TypeWriterEffect::Steps(""), (std::vector<std::string>{""}));
  EXPECT_EQ(TypeWriterEffect::Steps("ab"), (std::vector<std::string>{"", "a", "ab"}));
  // Two bytes but one 16-bit unit, so this character takes a single step.
  EXPECT_EQ(TypeWriterEffect::Steps("\xC3\xA9!"), (std::vector<std::string>{"", "\xC3\xA9", "\xC3\xA9!"}));
  EXPECT_EQ(TypeWriterEffect::Steps("a\xF0\x9F\x98\x80"),
            (std::vector<std::string>{"", "a", "a", "a\xF0\x9F\x98\x80"}));
  // A byte that is not valid UTF-8 counts as one step and is passed through unchanged.
  EXPECT_EQ(TypeWriterEffect::Steps("\xFF"), (std::vector<std::string>{"", "\xFF"}));
}

}  // namespace
}  // namespace cb::testing
