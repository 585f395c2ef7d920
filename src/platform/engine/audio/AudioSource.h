#pragma once
// A sound source on an object: its clip, played, looped, stopped, paused, and
// one-shot clips over it. Like the engine, a source that is disabled or on an
// inactive object plays nothing, and deactivating it stops it.
#include "platform/runtime/Component.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class AudioSource : public Component {
  CB_COMPONENT(AudioSource)
 public:
  AudioClip clip;
  bool playOnAwake = false;  // plays `clip` each time the source becomes active
  bool loop = false;
  float volume = 1.0f;

  // Plays `clip` from its start (a playing one restarts).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip once over whatever the source plays; overlapping one-shots all play.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  // Whether `clip` is playing (not one-shots). A clip of unknown length that does
  // not loop plays until it is stopped (see Audio::SetClipLength).
  bool isPlaying() const;

  void OnActivated() override;
  void OnDeactivated() override;

  static void Describe(ClassBuilder<AudioSource>& b);

 private:
  bool playing_ = false;
  bool paused_ = false;
  double playedFor_ = 0.0;  // unscaled seconds played before the last pause
  double resumedAt_ = 0.0;  // unscaled time of the last start or resume
  AudioClip playingClip_;
};

}  // namespace cb
