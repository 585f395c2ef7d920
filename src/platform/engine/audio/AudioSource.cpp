/*
 * Keeps the play state of a source as flags and unscaled times, and hands each start to the Audio
 * service to be recorded. Nothing ticks here: isPlaying works out on demand whether the clip is
 * over, so a frozen time scale does not hold a clip back.
 */
#include "platform/engine/audio/AudioSource.h"

#include "platform/engine/audio/Audio.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(AudioSource)

void AudioSource::Describe(ClassBuilder<AudioSource>& b) {
  b.Field("clip", &AudioSource::clip)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("loop", &AudioSource::loop)
      .Field("volume", &AudioSource::volume);
  b.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop).Method("Pause", &AudioSource::Pause);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled() || clip.IsNull()) return;
  playing_ = true;
  paused_ = false;
  playedFor_ = 0.0;
  resumedAt_ = world().Time().unscaledTime;
  // A copy, so assigning another clip to the field later does not change the length isPlaying
  // looks up.
  playingClip_ = clip;
  world().Service<Audio>().Record(clip, this, gameObject().Position(), volume, false);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  paused_ = true;
  // Banks the stretch since the last start or resume. Started at 10 and paused at 12, it holds 2;
  // resumed at 20, a clip of length 5 is over at 23.
  playedFor_ += world().Time().unscaledTime - resumedAt_;
}

void AudioSource::UnPause() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  resumedAt_ = world().Time().unscaledTime;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!IsActiveAndEnabled() || oneShot.IsNull()) return;
  world().Service<Audio>().Record(oneShot, this, gameObject().Position(), volume * volumeScale, true);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  if (loop) return true;
  const Audio* audio = world().FindService<Audio>();
  const double length = audio ? audio->ClipLength(playingClip_) : 0.0;
  if (length <= 0.0) return true;
  return playedFor_ + (world().Time().unscaledTime - resumedAt_) < length;
}

void AudioSource::OnActivated() {
  if (playOnAwake) Play();
}

void AudioSource::OnDeactivated() { Stop(); }

}  // namespace cb
