/*
 * Steps the world frame by frame, runs one parsed command at a time and turns what the world
 * reports into output lines and kept events. Execute is the way in: it drops old faults, picks the
 * Run overload by the command's type, lets FinishSceneLoads play a new scene's first frame and
 * hands the outcome to Finish. While frames run, the world calls OnEvent through the trace sink;
 * it fills the lists read later and prints through Emit when tracing is on.
 */
#include "runner/Session.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <sstream>
#include <variant>

#include <fmt/format.h>

#include "game/GameDamageHooks.h"
#include "platform/runtime/World.h"

namespace cb {

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  // Unsigned, so that the bytes of a UTF-8 character (0x80 and up) do not count as negative and
  // land below 0x20; they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Session::Session(SessionOptions options, std::ostream& out) : options_(std::move(options)), sink_(out), out_(&out) {
  // Negated so that NaN falls back to 60 as well as zero and negative rates; StepFrame divides by
  // this.
  if (!(options_.fps > 0)) options_.fps = 60.0;
  WorldOptions wo;
  wo.scenes = options_.scenes;
  wo.store = options_.store;
  wo.seed = options_.seed;
  world_ = std::make_unique<World>(std::move(wo));
  world_->SetStats(options_.stats);
  GameDamageHooks::InstallInto(*world_);
  DeviceClock& clock = world_->Service<DeviceClock>();
  if (options_.clock) {
    clock.SetFixed(*options_.clock);
  } else {
    clock.SetReal();
    clock.UseLocaleDesignators();
  }
  world_->SetTraceSink([this](const TraceEvent& e) { OnEvent(e); });
  if (options_.coverage) {
    coverage_ = std::make_unique<Coverage>();
    world_->SetInvokeObserver(
        [this](const Component& c, const MethodInfo& m) { ++coverage_->calls[c.Class().name][m.name]; });
  }
}

Session::~Session() {
  // Detached first, so that events raised while the world is torn down do not reach OnEvent.
  world_->SetTraceSink(nullptr);
  // Reset by hand because the members declared after it, coverage_ among them, would otherwise be
  // destroyed before the world whose observer writes to them.
  world_.reset();
}

double Session::SimulatedSeconds() const { return world_->Time().unscaledTime; }
std::uint64_t Session::Frames() const { return world_->FrameCount(); }

namespace {

// A trace event's parts as their own JSON fields (after the text they come from),
// so that a reader need not take the text apart.
std::string StructuredFields(std::string_view kind, std::string_view text) {
  if (kind == "store") {
    // The last " = " splits, so a key may hold one: "a = b = 3" gives the key "a = b" and the bare
    // number 3.
    const std::size_t eq = text.rfind(" = ");
    if (eq == std::string_view::npos) return {};
    const std::string_view value = text.substr(eq + 3);
    return fmt::format(",\"key\":{},\"value\":{}", JsonQuote(text.substr(0, eq)),
                       ParseInteger(value) ? std::string(value) : JsonQuote(value));
  }
  if (kind == "show" || kind == "hide") return fmt::format(",\"object\":{}", JsonQuote(text));
  if (kind == "label") {
    // The first ": " splits, so the value may hold more of them.
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos) return {};
    return fmt::format(",\"object\":{},\"value\":{}", JsonQuote(text.substr(0, colon)),
                       JsonQuote(text.substr(colon + 2)));
  }
  if (kind == "scene") return fmt::format(",\"scene\":{}", JsonQuote(text));
  if (kind == "timescale" || kind == "volume") {
    if (const std::optional<double> v = ParseNumber(text)) return fmt::format(",\"value\":{}", *v);
    return {};
  }
  return {};  // the text is all there is (a log line, an address, a clip, an advert)
}

}  // namespace

// Fields that are given but empty still replace those read from the text.
std::string Session::FormatLine(std::string_view kind, std::string_view text,
                                std::optional<std::string_view> fields) const {
  const double time = world_->Time().unscaledTime;
  if (options_.format == OutputFormat::Jsonl) {
    return fmt::format("{{\"file\":{},\"line\":{},\"frame\":{},\"time\":{:.3f},\"kind\":{},\"text\":{}{}}}",
                       JsonQuote(options_.file), line_, world_->FrameCount(), time, JsonQuote(kind), JsonQuote(text),
                       fields ? std::string(*fields) : StructuredFields(kind, text));
  }
  if (kind == "command") return fmt::format("[{:8.3f}s] > {}", time, text);
  if (kind == "note") return fmt::format("[{:8.3f}s] ## {}", time, text);
  return fmt::format("[{:8.3f}s] {} {}", time, kind, text);
}

void Session::Emit(std::string_view kind, std::string_view text, std::optional<std::string_view> fields) {
  sink_ << FormatLine(kind, text, fields) << '\n';
}

void Session::OnEvent(const TraceEvent& e) {
  switch (e.kind) {
    case TraceKind::Log: logs_.Add(e.text); break;
    case TraceKind::Url: urls_.Add(e.text); break;
    case TraceKind::Sound: sounds_.Add(e.text); break;
    case TraceKind::Advert:
      if (ads_.size() < kAdsKept) ads_.push_back(e.text);
      else ++adsDropped_;
      break;
    case TraceKind::Fault:
      // Counts every fault but stores only the first kFaultsKept: after 103 of them, Finish lists
      // 100 and adds "(3 more)".
      if (++faultCount_ <= kFaultsKept) faults_.push_back(e.text);
      break;
    case TraceKind::Store: NoteWrite(e.text); break;
    case TraceKind::SceneLoad:
      sceneBeforeFirstFrame_ = true;
      if (coverage_) {
        ++coverage_->scenes[e.text];
        sceneToScan_ = true;
      }
      break;
    default: break;
  }
  // Everything above is recorded whether or not tracing is on; the switch and the kind filter
  // below affect printing alone.
  if (!options_.trace) return;
  const std::string_view kind = TraceKindName(e.kind);
  if (!options_.traceKinds.empty() &&
      std::find(options_.traceKinds.begin(), options_.traceKinds.end(), kind) == options_.traceKinds.end())
    return;
  Emit(kind, e.text);
}

void Session::StepFrame() {
  // Cleared before the step, since a scene built during it sets the flag again through OnEvent;
  // clearing afterwards would lose that.
  sceneBeforeFirstFrame_ = false;
  world_->Step(1.0 / options_.fps);
  if (!watches_.empty()) CheckWatches();
  if (sceneToScan_) ScanLoadedScene();
}

bool Session::FinishSceneLoads() {
  // A splash scene that loads the next at its first frame is a chain of a few; a
  // scene that loads itself at every first frame would never be drawn for long.
  constexpr int kMostLoadsInARow = 100;
  for (int loads = 0; sceneBeforeFirstFrame_; ++loads) {
    if (loads == kMostLoadsInARow) return false;
    StepFrame();
  }
  return true;
}

void Session::RunFrames(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) StepFrame();
}

std::int64_t Session::FramesFor(double seconds) const {
  // The script reader bounds the seconds and the command line the frame rate, far
  // below where the product stops fitting a frame count.
  const double frames = std::ceil(seconds * options_.fps - 1e-9);
  assert(frames >= -1 && frames < 0x1p62);
  return static_cast<std::int64_t>(frames);
}

// A fault turns even a successful command into a failure. A failure "x" with two faults reads "x;
// 2 scene-data faults: a | b".
Outcome Session::Finish(Outcome outcome) {
  if (faultCount_ == 0) return outcome;
  std::string message = outcome.ok ? std::string() : outcome.message + "; ";
  message += faultCount_ == 1 ? "scene-data fault: " : fmt::format("{} scene-data faults: ", faultCount_);
  for (std::size_t i = 0; i < faults_.size(); ++i) message += (i ? " | " : "") + faults_[i];
  if (faultCount_ > faults_.size()) message += fmt::format(" | ... ({} more)", faultCount_ - faults_.size());
  faults_.clear();
  faultCount_ = 0;
  return Outcome{false, true, std::move(message)};
}

Outcome Session::Execute(const Command& c) {
  line_ = c.line;
  faults_.clear();
  faultCount_ = 0;
  if (c.Is<cmd::Note>()) {
    if (options_.trace) Emit("note", c.text);
    return Outcome::Ok();
  }
  if (options_.trace && !c.Is<cmd::Trace>()) Emit("command", c.text);
  // In JSON lines every line is an object: what an inspection command prints
  // becomes one "output" line per printed line.
  std::ostringstream captured;
  if (c.Kind() == VerbKind::Inspection && options_.format == OutputFormat::Jsonl) out_ = &captured;
  Outcome outcome;
  try {
    // Each command struct needs its own Run overload, or this does not compile.
    outcome = std::visit([this](const auto& body) { return Run(body); }, c.body);
  } catch (const std::exception& e) {
    outcome = Outcome::Fail(e.what());
  }
  // FinishSceneLoads stands first so that it runs after a failed command too; the command's own
  // failure message is kept.
  if (!FinishSceneLoads() && outcome.ok)
    outcome = Outcome::Fail(fmt::format("scene \"{}\" loads a scene again at every first frame", world_->SceneName()));
  // Printed only now, so events traced while the command ran come before its output lines.
  if (out_ != &sink_) {
    out_ = &sink_;
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);) Emit("output", line);
  }
  // Comes after the scene loads, so the buttons noted are those of the scene the next command
  // meets.
  if (coverage_) NoteOfferedButtons();
  return Finish(std::move(outcome));
}

Outcome Session::Run(const cmd::Trace& c) {
  options_.trace = c.on;
  return Outcome::Ok();
}

}  // namespace cb
