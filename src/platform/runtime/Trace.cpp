/*
 * Turns a trace kind into the short lower-case word that stands for it, with one switch that has a
 * case for each enumerator.
 */
#include "platform/runtime/Trace.h"

namespace cb {

std::string_view TraceKindName(TraceKind kind) {
  switch (kind) {
    case TraceKind::SceneLoad: return "scene";
    case TraceKind::Shown: return "show";
    case TraceKind::Hidden: return "hide";
    case TraceKind::Label: return "label";
    case TraceKind::Store: return "store";
    case TraceKind::TimeScale: return "timescale";
    case TraceKind::Volume: return "volume";
    case TraceKind::Sound: return "sound";
    case TraceKind::Advert: return "advert";
    case TraceKind::Url: return "url";
    case TraceKind::Log: return "log";
    case TraceKind::Fault: return "fault";
    case TraceKind::App: return "app";
  }
  // Reached for a value outside the enumerators, such as a cast integer.
  return "?";
}

}  // namespace cb
