#pragma once
// The world's sound output. Headless, nothing is heard and everything is
// recorded: each play traces `TraceKind::Sound` with the clip name and joins the
// list that tests read, which keeps the latest plays only (a long run plays
// without end) and a count of every clip.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/runtime/WorldService.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class AudioSource;

struct PlayedSound {
  std::string clip;
  std::string source;  // the path of the playing source's object; empty for a clip at a point
  glm::vec3 position{0.0f};
  float volume = 1.0f;
  bool oneShot = false;
  bool audible = false;  // a listener ran, and the listener volume and the play's volume were above 0
  std::uint64_t frame = 0;
};

class Audio : public WorldService {
 public:
  using WorldService::WorldService;

  // A one-shot clip at a world position (the engine makes a short-lived source
  // there). A null clip plays nothing.
  void PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume = 1.0f);

  static constexpr std::size_t kPlaysKept = 1024;

  // The latest plays (at most kPlaysKept) since the world started or since Clear, in order.
  const std::deque<PlayedSound>& Played() const { return played_; }
  std::vector<std::string> PlayedClips() const;
  // Every play of the clip since the world started or since Clear, the ones no longer kept included.
  std::size_t CountOf(std::string_view clip) const;
  void Clear();

  // Clip lengths are unknown to the headless runtime unless set here: a
  // non-looping source with a known length stops playing when it is over; one with
  // an unknown length plays until it is stopped.
  void SetClipLength(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
  double ClipLength(const AudioClip& clip) const;

  // Used by AudioSource.
  void Record(const AudioClip& clip, const AudioSource* source, const glm::vec3& position, float volume, bool oneShot);

 private:
  std::deque<PlayedSound> played_;
  std::unordered_map<std::string, std::size_t> counts_;  // by clip: clips are scene assets, a bounded set
  std::unordered_map<std::string, double> lengths_;
};

}  // namespace cb
