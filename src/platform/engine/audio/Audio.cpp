/*
 * Turns play requests into records instead of sound. Clips at a point and plays from sources both
 * go through Record, which feeds the list of latest plays, the count per clip and the trace. Clip
 * lengths are kept apart from these.
 */
#include "platform/engine/audio/Audio.h"

#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/runtime/World.h"

namespace cb {

void Audio::PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume) {
  Record(clip, nullptr, position, volume, true);
}

void Audio::Record(const AudioClip& clip, const AudioSource* source, const glm::vec3& position, float volume,
                   bool oneShot) {
  if (clip.IsNull()) return;
  PlayedSound s;
  s.clip = clip.name;
  s.source = source ? source->gameObject().Path() : std::string();
  s.position = position;
  s.volume = volume;
  s.oneShot = oneShot;
  // The listener search comes last, so a play at zero volume skips it; the play is recorded either
  // way.
  s.audible = volume > 0.0f && world_.ListenerVolume() > 0.0f && AudioListener::Active(world_) != nullptr;
  s.frame = world_.FrameCount();
  played_.push_back(std::move(s));
  // The 1025th play drops the oldest entry, but its clip's count stays.
  if (played_.size() > kPlaysKept) played_.pop_front();
  ++counts_[clip.name];
  world_.Trace(TraceKind::Sound, clip.name);
}

std::vector<std::string> Audio::PlayedClips() const {
  std::vector<std::string> out;
  out.reserve(played_.size());
  for (const auto& s : played_) out.push_back(s.clip);
  return out;
}

std::size_t Audio::CountOf(std::string_view clip) const {
  auto it = counts_.find(std::string(clip));
  return it == counts_.end() ? 0 : it->second;
}

// Lengths given to SetClipLength survive this.
void Audio::Clear() {
  played_.clear();
  counts_.clear();
}

double Audio::ClipLength(const AudioClip& clip) const {
  auto it = lengths_.find(clip.name);
  return it == lengths_.end() ? 0.0 : it->second;
}

}  // namespace cb
