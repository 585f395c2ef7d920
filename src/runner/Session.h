#pragma once
// One headless play of the game: a world of its own, driven command by command
// (scenario files and the console share it). Time is virtual: a frame is one step
// of 1/fps real seconds, and waiting costs only the frames it runs.
//
// Player actions (press, tap, call, kill, hurt) happen between frames and are
// followed by one frame, as a press handled during a frame is: what the action
// started at the end of its frame (a scene load, destroys) has happened when the
// next command runs. A command never ends between a scene's creation and its
// first frame: when a scene was built at the end of its last frame, one more frame
// runs (and one more for each scene that first frame loads in turn), so that the
// next command meets the scene a player sees drawn.
//
// Its units: Session.cpp (frames, output, running a command), SessionNames.cpp
// (the language's object names), SessionCommands.cpp (the actions),
// SessionConditions.cpp (expect, wait until), SessionInspect.cpp (help, tree,
// show, store, buttons, volumes, inputs) and SessionWatch.cpp (watch).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/services/DeviceClock.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Trace.h"
#include "runner/Coverage.h"
#include "runner/EventsSinceExpect.h"
#include "runner/Script.h"

namespace cb {

class Component;
class GameObject;
struct RunStats;
class ProgressStore;
class SceneLibrary;
class World;

enum class OutputFormat { Text, Jsonl };

// A JSON string literal of the text (quotes and escapes included).
std::string JsonQuote(std::string_view text);

struct SessionOptions {
  std::shared_ptr<const SceneLibrary> scenes;  // may be empty: no scene can be loaded
  ProgressStore* store = nullptr;              // not owned; an in-memory store when null
  std::uint32_t seed = 1;
  double fps = 60.0;
  bool trace = false;  // print every event
  // When not empty, the trace prints only events of these kinds (trace kind names,
  // as TraceKindName gives them); commands are printed still.
  std::vector<std::string> traceKinds;
  OutputFormat format = OutputFormat::Text;
  std::string file;  // the scenario's name in trace lines
  // The wall-clock time the game sees when the world starts; empty: the real local
  // time (with the locale's AM/PM designators).
  std::optional<LocalDateTime> clock = DeviceClock::kDefaultFixed;
  bool coverage = false;      // gather what the session reached of the game (Coverage)
  RunStats* stats = nullptr;  // where the world counts its time; not owned, may be null
};

// What a command did: ok, or why not.
struct Outcome {
  bool ok = true;
  bool fault = false;   // the game met bad scene data while the command ran
  std::string message;  // what was found instead / what went wrong
  static Outcome Ok() { return {}; }
  static Outcome Fail(std::string message) { return {false, false, std::move(message)}; }
};

class Session {
 public:
  // Output (trace lines, inspection) goes to `out`.
  Session(SessionOptions options, std::ostream& out);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  Outcome Execute(const Command& command);

  World& GetWorld() { return *world_; }
  // Real (unscaled) seconds of game time played so far.
  double SimulatedSeconds() const;
  std::uint64_t Frames() const;
  void SetTrace(bool on) { options_.trace = on; }
  bool Tracing() const { return options_.trace; }
  const SessionOptions& Options() const { return options_; }

  // An object by the language's names; null with the reason in `error`.
  GameObject* Resolve(std::string_view name, std::string* error) const;

  // Why a player could not press the button on this object now; empty if they could.
  std::string WhyNotPressable(const GameObject& object) const;

  // The drawing of the world now, with the store keys this session wrote (SessionSnapshot.cpp).
  std::string SnapshotSvg() const;
  // Writes it to `file`; the error says why not.
  bool WriteSnapshot(const std::string& file, std::string* error) const;

  // What the session reached of the game; null unless its options ask for it.
  const Coverage* GetCoverage() const { return coverage_.get(); }

  // One output line for a trace event or a runner message, in the session's format.
  // `fields`, when given, are the JSON line's own fields after the text
  // (",\"name\":value..."); else they are read from the text by its kind.
  std::string FormatLine(std::string_view kind, std::string_view text,
                         std::optional<std::string_view> fields = std::nullopt) const;

 private:
  struct Check {
    bool holds = false;
    bool error = false;  // the condition could not be evaluated (an unknown object ...)
    std::string found;
  };

  void OnEvent(const TraceEvent& event);
  void NoteWrite(std::string_view storeEvent);  // "KEY = VALUE"
  void Emit(std::string_view kind, std::string_view text, std::optional<std::string_view> fields = std::nullopt);
  void StepFrame();
  void RunFrames(std::int64_t count);
  // Runs the first frame of a scene built at the end of the last one; false when
  // scenes go on loading one another at every first frame.
  bool FinishSceneLoads();
  std::int64_t FramesFor(double seconds) const;
  Outcome Finish(Outcome outcome);

  // What each verb does, one overload per command struct (SessionCommands.cpp,
  // SessionConditions.cpp, SessionInspect.cpp).
  Outcome Run(const cmd::Note&) { return Outcome::Ok(); }
  Outcome Run(const cmd::Scene& c);
  Outcome Run(const cmd::Press& c);
  Outcome Run(const cmd::Tap& c);
  Outcome Run(const cmd::Call& c);
  Outcome Run(const cmd::Wait& c);
  Outcome Run(const cmd::WaitUntil& c);
  Outcome Run(const cmd::Frames& c);
  Outcome Run(const cmd::Set& c);
  Outcome Run(const cmd::InputButton& c);
  Outcome Run(const cmd::InputAxis& c);
  Outcome Run(const cmd::InputPointer& c);
  Outcome Run(const cmd::Enter& c);
  Outcome Run(const cmd::Move& c);
  Outcome Run(const cmd::Drive& c);
  Outcome Run(const cmd::Aim& c);
  Outcome Run(const cmd::Fire& c);
  Outcome Run(const cmd::Kill& c);
  Outcome Run(const cmd::Hurt& c);
  Outcome Run(const cmd::Spawn& c);
  Outcome Run(const cmd::Expect& c);
  Outcome Run(const cmd::Help& c);
  Outcome Run(const cmd::Tree& c);
  Outcome Run(const cmd::Show& c);
  Outcome Run(const cmd::Store& c);
  Outcome Run(const cmd::Keys& c);
  Outcome Run(const cmd::Methods& c);
  Outcome Run(const cmd::Buttons& c);
  Outcome Run(const cmd::Trace& c);
  Outcome Run(const cmd::Snapshot& c);
  Outcome Run(const cmd::Volumes& c);
  Outcome Run(const cmd::Inputs& c);
  Outcome Run(const cmd::Watch& c);
  Outcome Run(const cmd::Record&) { return Outcome::Ok(); }   // the console's own
  Outcome Run(const cmd::History&) { return Outcome::Ok(); }  // the console's own
  Outcome Run(const cmd::Quit&) { return Outcome::Ok(); }

  // A watched field: where it is read from and what it showed at the last check
  // (SessionWatch.cpp).
  struct Watched {
    cmd::Watch what;
    std::string label;  // "/Manager Probe.count", or the class-wide name
    ComponentRef component;
    bool present = false;  // the field could be read at the last check
    std::string value;     // ... and showed this
  };
  // The field's text now, or nullopt when it cannot be read (its object is gone).
  std::optional<std::string> ReadWatched(Watched& w);
  void CheckWatches();
  bool WatchesShown() const;

  // Coverage (SessionCoverage.cpp): what a scene loaded holds, the buttons a
  // player could press now, a button pressed.
  void ScanLoadedScene();
  void NoteOfferedButtons();
  void NotePressed(const GameObject& button);

  std::optional<std::string> UnknownScene(const Condition& c) const;
  // Without `describe`, the cheap conditions leave `found` empty.
  Check Evaluate(const Condition& c, bool describe = true) const;
  Check EvaluatePlain(const Condition& c, bool describe) const;
  // Moves the "since the last expect" marks of the kinds the condition reads.
  void Consume(const Condition& c);

  Component* FirstComponent(const ClassInfo& cls) const;
  GameObject* ResolveAt(std::string_view name, std::string* error) const;
  GameObject* ResolvePath(std::string_view path, std::string* error) const;
  std::string Where(const GameObject& object) const;  // "/A/B (hidden: /A is inactive)"

  SessionOptions options_;
  std::ostream& sink_;  // where every line goes
  std::ostream* out_;   // where inspection prints: the sink, or a capture for JSON lines
  std::unique_ptr<World> world_;
  int line_ = 0;  // the line of the command running
  // A scene was built since the last frame began: its first frame is still to run.
  bool sceneBeforeFirstFrame_ = false;

  // Events the expectations read, each since the last expect of its kind.
  EventsSinceExpect logs_, urls_, sounds_;
  // Advert requests since the last `expect ad`, which checks them all in order:
  // the first kAdsKept of them, and how many more.
  static constexpr std::size_t kAdsKept = 1024;
  std::vector<std::string> ads_;
  std::size_t adsDropped_ = 0;
  // Met during the command running: the first kFaultsKept of them, and how many.
  static constexpr std::size_t kFaultsKept = 100;
  std::vector<std::string> faults_;
  std::size_t faultCount_ = 0;
  std::vector<Watched> watches_;
  std::unique_ptr<Coverage> coverage_;
  bool sceneToScan_ = false;  // a scene loaded since the last scan
  // Store keys written in this session, in first-write order, with their last value.
  std::vector<std::pair<std::string, std::int32_t>> written_;
};

}  // namespace cb
