#pragma once
// A parsed line of the scenario language: the line it came from and what its verb
// says, one small struct per verb with that verb's own arguments, resolved as far
// as they can be before a scene runs (classes, methods and fields looked up,
// numbers read). The verbs' names, usages and parsers are the table in Script.cpp;
// what each does is Session's Run overload for its struct.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/reflect/ClassInfo.h"

namespace cb {

enum class ConditionKind {
  Scene,
  Store,
  Active,
  Inactive,
  Shown,
  Hidden,
  Exists,
  Text,
  TimeScale,
  Volume,
  Interactable,
  Fill,
  Field,
  Log,
  Url,
  Sound,
  Ad,
  State,     // the animation controller's current state
  Param,     // an animation controller parameter
  Enabled,   // a component's own flag (negated for `disabled`)
  Near,      // within a distance of another object
  Position,  // at a point within a tolerance
  Count,     // how many active objects carry a tag
};

// How `expect field` compares: equal (numbers within a tolerance), or by order.
enum class Compare { Equal, Less, LessEqual, Greater, GreaterEqual, Between };

// What `expect` and `wait until` test.
struct Condition {
  ConditionKind kind = ConditionKind::Scene;
  bool negate = false;
  std::string object;      // the object named, for the kinds that name one
  std::string text;        // scene name, store key, label text, log text, url text, clip, field value
  double number = 0;       // timescale, volume, fill
  std::int32_t value = 0;  // store value
  // expect field: the class and field (field null for a class-wide value).
  const ClassInfo* cls = nullptr;
  const FieldInfo* field = nullptr;
  std::string fieldName;  // "Class.field"
  Compare compare = Compare::Equal;
  double upper = 0;           // between: number..upper; near, position: the tolerance
  std::string target;         // near: the other object; param: the parameter's name
  std::vector<double> point;  // position
};

// How a command takes part in a run.
enum class VerbKind {
  Action,      // acts on the game (or the session)
  Check,       // a failure is an expectation that did not hold
  Inspection,  // prints what it finds
  Console,     // the console's own; refused in scripts
};

namespace cmd {

// Verbs are actions unless their struct derives from one of these.
struct CheckVerb {};
struct InspectionVerb {};
struct ConsoleVerb {};

struct Note {};  // a `##` heading: shown in the trace, does nothing
struct Scene {
  std::string name;
};
struct Press {
  std::string object;
};
struct Tap {
  const ClassInfo* cls = nullptr;
  const MethodInfo* method = nullptr;
  MethodArg arg;  // the monostate for a method without argument
};
struct Call {
  std::string object;  // empty: the first component of the class
  const ClassInfo* cls = nullptr;
  const MethodInfo* method = nullptr;
  MethodArg arg;
};
struct Wait {
  double seconds = 0;
};
struct WaitUntil : CheckVerb {
  Condition condition;
  double limit = 60;  // seconds
};
struct Frames {
  std::int64_t count = 0;
};
struct Set {
  std::string key;
  std::int32_t value = 0;
};
struct InputButton {
  std::string name;
  bool down = false;
};
struct InputAxis {
  std::string name;
  float value = 0;
};
enum class PointerAction { Down, Held, Up };
struct InputPointer {
  float x = 0, y = 0;  // screen pixels, origin bottom-left
  PointerAction action = PointerAction::Down;
};
struct Enter {
  std::string volume;
  std::string who;  // empty: the player
};
struct Move {
  std::string object;
  std::string target;
};
struct Drive {
  std::string target;
  double limit = 60;  // seconds
};
struct Aim {
  std::string object;
};
struct Fire {};
struct Kill {
  std::string object;
};
struct Hurt {
  double damage = 0;
};
// A copy of a template of the running scene, placed at an object or a point.
struct Spawn {
  std::string name;           // the template's
  std::string placement;      // an object; empty: at `point`
  std::vector<double> point;  // x, y, z
};
struct Expect : CheckVerb {
  Condition condition;
};
struct Help : InspectionVerb {
  std::string topic;  // empty: every command
};
struct Tree : InspectionVerb {
  std::string object;  // empty: the whole scene
};
struct Show : InspectionVerb {
  std::string object;
};
struct Store : InspectionVerb {};
struct Keys : InspectionVerb {};
struct Methods : InspectionVerb {
  const ClassInfo* cls = nullptr;
};
struct Buttons : InspectionVerb {
  bool all = false;  // every button, with why it cannot be pressed now
};
struct Volumes : InspectionVerb {};
struct Inputs : InspectionVerb {};
// Prints each change of a field in the trace, once a frame; `unwatch` stops one
// watch, `watch off` all of them.
struct Watch {
  std::string object;  // empty: the first component of the class, or a class-wide value
  const ClassInfo* cls = nullptr;
  const FieldInfo* field = nullptr;  // null for a class-wide value
  std::string fieldName;             // "Class.field"
  bool stop = false;                 // unwatch
  bool all = false;                  // watch off: every watch
};
struct Trace {
  bool on = false;
};
// Writes the drawing of the world now (an SVG file).
struct Snapshot {
  std::string file;
};
struct History : ConsoleVerb {};
// Writes the commands that succeed from now on as a scenario file.
struct Record : ConsoleVerb {
  std::string file;  // empty: stop and write it
};
struct Quit : ConsoleVerb {};

template <class T>
constexpr VerbKind KindOf = std::is_base_of_v<CheckVerb, T>        ? VerbKind::Check
                            : std::is_base_of_v<InspectionVerb, T> ? VerbKind::Inspection
                            : std::is_base_of_v<ConsoleVerb, T>    ? VerbKind::Console
                                                                   : VerbKind::Action;

}  // namespace cmd

using CommandBody =
    std::variant<cmd::Note, cmd::Scene, cmd::Press, cmd::Tap, cmd::Call, cmd::Wait, cmd::WaitUntil, cmd::Frames,
                 cmd::Set, cmd::InputButton, cmd::InputAxis, cmd::InputPointer, cmd::Enter, cmd::Move, cmd::Drive,
                 cmd::Aim, cmd::Fire, cmd::Kill, cmd::Hurt, cmd::Spawn, cmd::Expect, cmd::Help, cmd::Tree, cmd::Show,
                 cmd::Store, cmd::Keys, cmd::Methods, cmd::Buttons, cmd::Trace, cmd::Snapshot, cmd::History, cmd::Quit,
                 cmd::Volumes, cmd::Inputs, cmd::Watch, cmd::Record>;

struct Command {
  int line = 0;
  std::string text;  // the command as written, without its comment (a note: its heading)
  CommandBody body;

  template <class T>
  const T* As() const {
    return std::get_if<T>(&body);
  }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(body);
  }
  VerbKind Kind() const {
    return std::visit([](const auto& b) { return cmd::KindOf<std::decay_t<decltype(b)>>; }, body);
  }
};

}  // namespace cb
