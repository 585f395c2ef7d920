/*
 * Checks AudioSource together with the world's Audio service. The fixture sets up one speaker with
 * the clip "music", and the tests play, pause, disable or loop it, then compare what was traced,
 * recorded and counted with the isPlaying flag. Each play shows up as a Sound trace event and in
 * CountOf, while Played holds only the latest ones up to kPlaysKept. Time moves only when a test
 * calls world.Step.
 */
#include "platform/engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

constexpr double kAudioFrame = 0.1;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Sound) sounds.push_back(e.text);
    });
    auto& o = world.CreateObject("Speaker");
    o.SetPosition({4, 0, 2});
    source = &o.AddComponent<AudioSource>();
    source->clip = AudioClip{"music"};
  }
  Audio& audio() { return world.Service<Audio>(); }
  World world;
  AudioSource* source = nullptr;
  std::vector<std::string> sounds;
};

TEST_F(AudioSourceTest, PlayAndOneShotsAreRecordedAndTracedInOrder) {
  source->Play();
  source->PlayOneShot(AudioClip{"click"}, 0.5f);
  source->PlayOneShot(AudioClip{"click"});
  EXPECT_EQ(sounds, (std::vector<std::string>{"music", "click", "click"}));
  ASSERT_EQ(audio().Played().size(), 3u);
  const PlayedSound& shot = audio().Played()[1];
  EXPECT_EQ(shot.source, "/Speaker");
  EXPECT_TRUE(shot.oneShot);
  EXPECT_FLOAT_EQ(shot.volume, 0.5f);
  EXPECT_EQ(shot.position, glm::vec3(4, 0, 2));
  EXPECT_EQ(audio().CountOf("click"), 2u);
  EXPECT_TRUE(source->isPlaying()) << "one-shots leave the clip playing";
}

TEST_F(AudioSourceTest, AnEndlessRunKeepsTheLatestPlaysAndCountsThemAll) {
  // More than three times the limit, so old entries must have been dropped several times over.
  const std::size_t plays = Audio::kPlaysKept * 3 + 7;
  for (std::size_t i = 0; i < plays; ++i) source->PlayOneShot(AudioClip{i % 2 ? "step" : "punch"});
  source->PlayOneShot(AudioClip{"last"});
  ASSERT_EQ(audio().Played().size(), Audio::kPlaysKept);
  EXPECT_EQ(audio().Played().back().clip, "last");
  // The oldest play kept has the index of all plays minus the limit, and odd indexes are "step".
  // With a limit of 10 there would be 37 plays plus the last one, so the front would be index 28,
  // a "punch".
  EXPECT_EQ(audio().Played().front().clip, (plays + 1 - Audio::kPlaysKept) % 2 ? "step" : "punch");
  // The counts still include plays that are no longer in the kept list.
  EXPECT_EQ(audio().CountOf("punch") + audio().CountOf("step"), plays);
  EXPECT_EQ(sounds.size(), plays + 1) << "every play is traced";
  audio().Clear();
  EXPECT_TRUE(audio().Played().empty());
  EXPECT_EQ(audio().CountOf("punch"), 0u);
}

TEST_F(AudioSourceTest, StopAndPauseEndThePlayingFlag) {
  source->Play();
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  source->UnPause();
  EXPECT_FALSE(source->isPlaying()) << "a stopped source does not resume";
}

TEST_F(AudioSourceTest, AClipOfKnownLengthStopsWhenOverUnlessItLoops) {
  // The length lies between two frames: after three frames, at 0.3 s, the clip still plays, and
  // after the fourth, at 0.4 s, it is over.
  audio().SetClipLength("music", 0.35);
  source->Play();
  for (int i = 0; i < 3; ++i) world.Step(kAudioFrame);
  EXPECT_TRUE(source->isPlaying());
  world.Step(kAudioFrame);
  EXPECT_FALSE(source->isPlaying());
  source->loop = true;
  source->Play();
  // Runs 1 s, nearly three times the clip's length, so only looping can keep the flag set.
  for (int i = 0; i < 10; ++i) world.Step(kAudioFrame);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourcePlaysNothingAndDeactivationStops) {
  source->Play();
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  // Ignored while the object is inactive, and not made up for when it becomes active again. Only
  // the first Play reaches the trace.
  source->Play();
  source->gameObject().SetActive(true);
  source->SetEnabled(false);
  source->PlayOneShot(AudioClip{"click"});
  source->SetEnabled(true);
  source->clip = AudioClip{};
  source->Play();  // no clip: nothing
  EXPECT_EQ(sounds, std::vector<std::string>{"music"});
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceBecomesActive) {
  // Created inactive, so the clip and playOnAwake are in place before the first activation. Each
  // of the two activations below then counts as one play.
  auto& o = world.CreateObject("Ambient", nullptr, false);
  auto& s = o.AddComponent<AudioSource>();
  s.clip = AudioClip{"wind"};
  s.playOnAwake = true;
  o.SetActive(true);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(audio().CountOf("wind"), 2u);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, ClipAtPointIsAudibleOnlyWithARunningListenerAndVolume) {
  audio().PlayClipAtPoint(AudioClip{"hit"}, {1, 2, 3});
  auto& listener = world.CreateObject("Cam").AddComponent<AudioListener>();
  audio().PlayClipAtPoint(AudioClip{"hit"}, {1, 2, 3});
  world.SetListenerVolume(0.0f);
  audio().PlayClipAtPoint(AudioClip{"hit"}, {1, 2, 3});
  world.SetListenerVolume(1.0f);
  listener.SetEnabled(false);
  audio().PlayClipAtPoint(AudioClip{"hit"}, {1, 2, 3});
  audio().PlayClipAtPoint(AudioClip{}, {1, 2, 3});  // a null clip plays nothing
  // The four real clips are recorded whether audible or not; the empty one leaves no entry.
  ASSERT_EQ(audio().Played().size(), 4u);
  std::vector<bool> audible;
  for (const auto& s : audio().Played()) audible.push_back(s.audible);
  // In order: no listener yet, listener running, volume at zero, listener disabled.
  EXPECT_EQ(audible, (std::vector<bool>{false, true, false, false}));
  // A clip played at a point belongs to no object, so its source path is empty and only the
  // position is known.
  EXPECT_EQ(audio().Played()[0].source, "");
  EXPECT_EQ(audio().Played()[0].position, glm::vec3(1, 2, 3));
  EXPECT_EQ(audio().PlayedClips(), (std::vector<std::string>{"hit", "hit", "hit", "hit"}));
}

}  // namespace
}  // namespace cb::test
