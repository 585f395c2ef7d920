#pragma once
// What the game did, as the runner's trace and expectations see it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cb {

enum class TraceKind {
  SceneLoad,  // a scene was loaded
  Shown,      // an object's own active flag went on
  Hidden,     // ... went off
  Label,      // a text label changed
  Store,      // a store key was written
  TimeScale,  // the time scale changed
  Volume,     // the global listener volume changed
  Sound,      // a clip was played
  Advert,     // an advert was requested
  Url,        // a web address was opened
  Log,        // the game wrote a line to the diagnostic log
  Fault,      // bad scene data met at run time
  App,        // application services: quit, sleep timeout
};

std::string_view TraceKindName(TraceKind kind);

struct TraceEvent {
  TraceKind kind;
  std::string text;
  std::uint64_t frame = 0;
  double time = 0.0;  // unscaled seconds since the world started
};

using TraceSink = std::function<void(const TraceEvent&)>;

}  // namespace cb
