/*
 * Steps a player through pain, drowning, death and the fade-out that follows, with recording hooks
 * installed in the world. Hook calls and played sounds go into one log, so its lines show both
 * what happened and in which order. A hit or drowning lowers health until death, death starts the
 * fade, and the end of the fade runs the level-end hook and then the scene's wired calls. The fade
 * advances with scaled time, so tests count frames of a sixtieth of a second.
 */
#include "platform/packages/fps/FPSPlayer.h"

#include <gtest/gtest.h>

#include "platform/RecordingDamageHooks.h"
#include "platform/TestComponents.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Image.h"

namespace cb::test {
namespace {

constexpr double kPlayerFrame = 1.0 / 60.0;
using Lines = std::vector<std::string>;

class FPSPlayerTest : public ::testing::Test {
 protected:
  // Gives every clip a distinct name, so a log line tells which one was played, and steps one
  // frame once the player is fully wired.
  void SetUp() override {
    hooks = &InstallRecordingHooks(world, log);
    // The fade object starts inactive, so finding it active later shows that death switched it on.
    GameObject& fade = world.CreateObject("Fade", nullptr, false);
    fadeImage = &fade.AddComponent<Image>();
    fadeImage->color = {0.0f, 0.0f, 0.0f, 0.0f};
    GameObject& body = world.CreateObject("Player");
    voice = &body.AddComponent<AudioSource>();
    player = &body.AddComponent<FPSPlayer>();
    player->painLight = {"light"};
    player->painHeavy = {"heavy"};
    player->painDrown = {"drownpain"};
    player->deathClip = {"death"};
    player->drownDeath = {"drowndeath"};
    player->painGirl = {"girlpain"};
    player->girldie = {"girldie"};
    player->voice = voice;
    player->fadeObject = &fade;
    player->fadeImage = fadeImage;
    world.Step(kPlayerFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kPlayerFrame);
  }
  GameObject& FadeObject() { return *player->fadeObject.Get(); }

  World world;
  // Shared with the recording hooks, which write to it while the tests read and clear it.
  std::shared_ptr<HookLog> log = std::make_shared<HookLog>();
  RecordingDamageHooks* hooks = nullptr;
  FPSPlayer* player = nullptr;
  AudioSource* voice = nullptr;
  Image* fadeImage = nullptr;
};

struct PainCase {
  const char* name;
  float amount;
  bool replace;
  Lines expected;
};

// Uses the parameter interface because the fixture already derives from the test base, which must
// not be inherited twice.
class FPSPlayerPainTest : public FPSPlayerTest, public ::testing::WithParamInterface<PainCase> {};

TEST_P(FPSPlayerPainTest, HitPlaysThePainTheHookSettles) {
  const PainCase& c = GetParam();
  // Set before the hit, since the hook is asked while damage is applied; the log then shows the
  // original clip in the hook's line and the replacement in the sound's line.
  if (c.replace) hooks->painClip = AudioClip{"girlpain"};
  player->ApplyDamage(c.amount);
  EXPECT_EQ(log->lines, c.expected);
  EXPECT_FLOAT_EQ(player->health, 100.0f - c.amount);
  EXPECT_FALSE(player->dead);
}

// Exactly 30 already counts as heavy. The case names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FPSPlayerPainTest,
    ::testing::Values(PainCase{"Light", 10.0f, false, {"PlayerPainClip light light", "Sound light"}},
                      PainCase{"HeavyAtThreshold", 30.0f, false, {"PlayerPainClip heavy heavy", "Sound heavy"}},
                      PainCase{"LightReplaced", 10.0f, true, {"PlayerPainClip light light", "Sound girlpain"}},
                      PainCase{"HeavyReplaced", 45.0f, true, {"PlayerPainClip heavy heavy", "Sound girlpain"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FPSPlayerTest, DrowningPainDoesNotAskTheHook) {
  hooks->painClip = AudioClip{"girlpain"};
  // One call costs 10 health and plays its own clip, although a replacement is ready in the hook.
  player->Drown();
  EXPECT_EQ(log->lines, (Lines{"Sound drownpain"}));
  EXPECT_FLOAT_EQ(player->health, 90.0f);
}

TEST_F(FPSPlayerTest, MeleeHitRecordsItsAttacker) {
  GameObject& enemy = world.CreateObject("Enemy");
  player->ApplyDamage(5.0f, &enemy, true);
  EXPECT_EQ(player->LastAttacker(), &enemy);
  EXPECT_TRUE(player->LastHitMelee());
}

TEST_F(FPSPlayerTest, NoDamageForNothingOrWhenDead) {
  player->ApplyDamage(0.0f);
  // Negative damage must not heal; health stays at 100.
  player->ApplyDamage(-5.0f);
  EXPECT_FLOAT_EQ(player->health, 100.0f);
  player->Die();
  log->lines.clear();
  player->ApplyDamage(50.0f);
  player->Die();
  player->Drown();
  EXPECT_TRUE(log->lines.empty()) << "a dead player neither hurts nor dies again";
}

TEST_F(FPSPlayerTest, LethalHitDiesThroughTheDeathHooks) {
  // Leaves 40 health and logs a heavy pain, which is cleared so that the next check sees the
  // lethal hit alone. That hit would reach -20, but health stops at 0 before the death hook reads
  // it.
  player->ApplyDamage(60.0f);
  log->lines.clear();
  player->ApplyDamage(60.0f);
  EXPECT_TRUE(player->dead);
  EXPECT_FLOAT_EQ(player->health, 0.0f);
  EXPECT_EQ(log->lines, (Lines{"PlayerDeathStart health=0", "PlayerDeathClip death", "Sound death"}))
      << "a lethal hit plays no pain";
  EXPECT_TRUE(FadeObject().ActiveSelf());
  EXPECT_TRUE(player->Fading());
}

TEST_F(FPSPlayerTest, DeathClipReplacedByTheHook) {
  hooks->deathClip = AudioClip{"girldie"};
  player->Die();
  // Calling Die at full health also sets health to 0 before the first hook runs.
  EXPECT_EQ(log->lines, (Lines{"PlayerDeathStart health=0", "PlayerDeathClip death", "Sound girldie"}));
}

TEST_F(FPSPlayerTest, DrowningDeathAsksOnlyTheDeathStart) {
  hooks->deathClip = AudioClip{"girldie"};
  // Exactly one drowning step of 10 is left, so the next call kills; the death clip hook is
  // skipped and the replacement set above stays unused.
  player->health = 10.0f;
  player->Drown();
  EXPECT_TRUE(player->DrownedToDeath());
  EXPECT_EQ(log->lines, (Lines{"PlayerDeathStart health=0", "Sound drowndeath"}));
  EXPECT_TRUE(player->Fading());
}

TEST_F(FPSPlayerTest, FadeOutEndsAfterItsLengthThenHidesTheFade) {
  player->Die();
  log->lines.clear();
  EXPECT_FLOAT_EQ(fadeImage->color.w, 0.0f);
  // The fade lasts 1.2 s, or 72 frames: 36 give half opacity, 71 fall just short and the 72nd ends
  // it.
  Frames(36);  // 0.6 s
  EXPECT_NEAR(fadeImage->color.w, 0.5f, 1e-3f) << "one step per frame, linear in scaled time";
  Frames(35);  // 1.183 s
  EXPECT_LT(fadeImage->color.w, 1.0f);
  EXPECT_FALSE(player->FadeEnded());
  EXPECT_TRUE(log->lines.empty());
  Frames(1);  // 1.2 s
  EXPECT_FLOAT_EQ(fadeImage->color.w, 1.0f);
  EXPECT_TRUE(player->FadeEnded());
  EXPECT_EQ(log->lines, (Lines{"LevelFadeOutEnd opacity=1"}));
  // The second of delay is 60 frames, so after 59 the object is still shown and one more hides it.
  Frames(59);
  EXPECT_TRUE(FadeObject().ActiveSelf()) << "the fade stays 1 s after its end";
  Frames(1);
  EXPECT_FALSE(FadeObject().ActiveSelf());
  Frames(120);
  EXPECT_EQ(log->lines.size(), 1u) << "the end is reported once";
}

// The scene's wired calls at the end of the fade-out: how a scene ends its level
// on the player's death. They run once, after the game's hook, in order.
TEST_F(FPSPlayerTest, FadeOutEndRunsTheSceneWiredCallsOnce) {
  GameObject& target = world.CreateObject("Level Manager");
  auto& recorder = target.AddComponent<Recorder>();
  const ClassInfo& cls = ClassInfo::Of<Recorder>();
  player->onFadeOutEnd = {{ObjectRef(&target), &cls, cls.FindMethod("Add"), MethodArg{5}},
                          {ObjectRef(&target), &cls, cls.FindMethod("Add"), MethodArg{-2}}};
  player->Die();
  Frames(71);  // 1.183 s
  EXPECT_EQ(recorder.count, 0);
  Frames(1);
  EXPECT_EQ(recorder.count, 3);
  EXPECT_EQ(log->lines.back(), "LevelFadeOutEnd opacity=1");
  // Running well past the end would raise the count to 6 if the calls were repeated.
  Frames(120);
  EXPECT_EQ(recorder.count, 3);
}

TEST_F(FPSPlayerTest, FadeOutStandsStillAtTimeScaleZero) {
  player->Die();
  Frames(30);
  const float reached = fadeImage->color.w;
  world.SetTimeScale(0.0f);
  Frames(600);
  EXPECT_FLOAT_EQ(fadeImage->color.w, reached);
  EXPECT_FALSE(player->FadeEnded());
  world.SetTimeScale(1.0f);
  // The 30 frames before the stop and these 42 make up the full 72; the 600 in between add
  // nothing.
  Frames(42);
  EXPECT_TRUE(player->FadeEnded());
}

TEST_F(FPSPlayerTest, DeathHookStoppingTimeFreezesTheFadeBeforeItStarts) {
  // The shooting range's failure stops time from the death-start hook.
  struct StopTime : DamageHooks {
    void PlayerDeathStart(FPSPlayer& p) override { p.world().SetTimeScale(0.0f); }
  };
  // Replaces the recording hooks for this world. Time stops inside Die, before any fade step, so
  // opacity stays at 0 through 300 frames.
  DamageHooks::Install(world, std::make_unique<StopTime>());
  player->Die();
  Frames(300);
  EXPECT_FLOAT_EQ(fadeImage->color.w, 0.0f);
  EXPECT_FALSE(player->FadeEnded());
}

TEST_F(FPSPlayerTest, FadeRunsWithoutAFadeImage) {
  // With both references empty the fade has nothing to draw on, yet its timer must still reach the
  // end, since the level-end calls depend on it.
  player->fadeObject.Reset();
  player->fadeImage.Reset();
  player->Die();
  Frames(72);
  EXPECT_TRUE(player->FadeEnded()) << "the level still ends";
}

TEST_F(FPSPlayerTest, HooksAreKeptPerWorld) {
  World other;
  GameObject& body = other.CreateObject("Player");
  auto& p = body.AddComponent<FPSPlayer>();
  p.painLight = {"light"};
  // The hit lands in the second world, so a line in the fixture's log would mean that hooks were
  // shared between worlds.
  p.ApplyDamage(10.0f);
  EXPECT_TRUE(log->lines.empty()) << "the other world runs the do-nothing hooks";
}

}  // namespace
}  // namespace cb::test
